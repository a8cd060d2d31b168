/*
 * Turns a module's file name into a path relative to the application's directory, gives it to Qt's
 * plugin loader and returns the object the plugin creates.
 */
#include "platform/PlatformModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>
#include <QStringList>

#include "platform/Log.h"

namespace platform {

namespace {

QString modulePath(const QString& fileName) {
    const QDir appDir(QCoreApplication::applicationDirPath());
    const QStringList candidates = {
        appDir.filePath(fileName),
        appDir.filePath(QStringLiteral("../") + fileName),
        appDir.filePath(QStringLiteral("../" PLATFORM_INSTALL_LIBDIR "/%1/%2")
                            .arg(QCoreApplication::applicationName(), fileName)),
    };
    // The first existing file wins, so a copy beside the binary hides an installed one.
    for (const QString& candidate : candidates) {
        if (QFileInfo(candidate).isFile()) return candidate;
    }
    // With no match, the loader still gets a real path to fail on, and its error text reaches the
    // log.
    return candidates.front();
}

}  // namespace

QObject* loadPlatformModule(const QString& fileName, const QString& what) {
    QPluginLoader loader(modulePath(fileName));
    QObject* instance = loader.instance();
    if (instance == nullptr)
        log(QStringLiteral("%1 not loaded: %2").arg(what, loader.errorString()));
    return instance;  // the loader keeps the module and its instance for the process
}

}  // namespace platform
