#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QVariantMap>

namespace test_support {

// A dbus-daemon of the test's own, standing in for the system bus so no test ever reaches the
// machine's. Stopped when the object goes.
class PrivateSystemBus {
public:
    PrivateSystemBus();
    ~PrivateSystemBus();
    PrivateSystemBus(const PrivateSystemBus&) = delete;
    PrivateSystemBus& operator=(const PrivateSystemBus&) = delete;

    bool isRunning() const { return !address_.isEmpty(); }
    QString address() const { return address_; }
    // A connection of its own to this bus (never QDBusConnection::systemBus()).
    QDBusConnection connection() const;

private:
    QTemporaryDir dir_;
    QProcess daemon_;
    QString address_;
    QString connectionName_;
};

// python-dbusmock's UPower template on a private bus. Stopped when the object goes.
class UPowerMock {
public:
    explicit UPowerMock(const PrivateSystemBus& bus);
    ~UPowerMock();
    UPowerMock(const UPowerMock&) = delete;
    UPowerMock& operator=(const UPowerMock&) = delete;

    // True once the display device answers.
    bool isRunning() const { return running_; }

    // Sets the display device up as a battery (type 2) in `state` at `percentage`.
    bool setupDisplayDevice(uint state, double percentage, bool isPresent);
    // Changes some properties of the display device; each emits PropertiesChanged.
    bool setDisplayDeviceProperties(const QVariantMap& properties);

private:
    QDBusConnection bus_;
    QProcess mock_;
    bool running_ = false;
};

}  // namespace test_support
