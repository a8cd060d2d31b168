#pragma once

// A main bundle of its own for one ad test: the build's house banner images and an ad
// configuration document that the test writes. Restores the real bundle, the configuration
// address and the device's idiom when it goes.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "platform/Bundle.h"
#include "platform/Configuration.h"
#include "platform/Device.h"

namespace test_support {

class AdBundle {
public:
    AdBundle() {
        const QDir built(QStringLiteral(TEST_BUNDLE_DIR));
        for (const QString& name :
             built.entryList({QStringLiteral("HouseBanner_*.png")}, QDir::Files)) {
            QFile::copy(built.filePath(name), QDir(dir_.path()).filePath(name));
        }
        platform::Bundle::mainBundle().setResourcePath(dir_.path());
        platform::Configuration::current().adConfigurationUrl.clear();
    }
    ~AdBundle() {
        platform::Bundle::mainBundle().setResourcePath(QStringLiteral(TEST_BUNDLE_DIR));
        platform::Configuration::current().adConfigurationUrl.clear();
        platform::Device::currentDevice().setUserInterfaceIdiom(
            platform::UserInterfaceIdiom::Phone);
    }
    AdBundle(const AdBundle&) = delete;
    AdBundle& operator=(const AdBundle&) = delete;

    QString path() const { return dir_.path(); }
    // Writes the bundle's ad configuration document.
    void writeConfiguration(const QByteArray& document) const {
        QFile file(QDir(dir_.path()).filePath(QStringLiteral("AdMediation.json")));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(document);
    }
    void removeConfiguration() const {
        QFile::remove(QDir(dir_.path()).filePath(QStringLiteral("AdMediation.json")));
    }

private:
    QTemporaryDir dir_;
};

// Runs the main loop until `done` holds; false after `milliseconds`. For work that is really
// asynchronous (a file or a socket); animation time is driven by the test's own clock.
template <class Predicate>
bool runUntil(Predicate done, int milliseconds = 5000) {
    return QTest::qWaitFor(done, milliseconds);
}

}  // namespace test_support
