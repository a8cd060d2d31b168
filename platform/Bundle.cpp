#include "platform/Bundle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace platform {

namespace {

// NAME_BUNDLE in the environment (for "my-app": MY_APP_BUNDLE) names the bundle to use instead,
// for running the binary from elsewhere.
QString environmentBundle(const QString& applicationName) {
    QString variable = applicationName.toUpper();
    variable.replace(QLatin1Char('-'), QLatin1Char('_'));
    return qEnvironmentVariable(qPrintable(variable + QStringLiteral("_BUNDLE")));
}

}  // namespace

Bundle& Bundle::mainBundle() {
    static Bundle bundle{QString()};
    return bundle;
}

void Bundle::locateMainBundle(const ApplicationDescriptor& application) {
    if (const QString chosen = environmentBundle(application.name); !chosen.isEmpty()) {
        mainBundle().setResourcePath(chosen);
        return;
    }
    const QDir appDir(QCoreApplication::applicationDirPath());
    const QStringList candidates = {
        appDir.filePath(application.bundleName),
        appDir.filePath(QStringLiteral("../") + application.installedBundleDirectory),
    };
    for (const QString& candidate : candidates) {
        if (QFileInfo(candidate).isDir()) {
            mainBundle().setResourcePath(QDir(candidate).canonicalPath());
            return;
        }
    }
    mainBundle().setResourcePath(candidates.front());
}

QString Bundle::pathForResource(const QString& name, const QString& type) const {
    const QString file = type.isEmpty() ? name : name + QLatin1Char('.') + type;
    // A resource name is a plain file name: nothing may climb out of the bundle.
    if (file.isEmpty() || file.contains(QLatin1Char('/')) || file.startsWith(QLatin1Char('.')))
        return {};
    if (path_.isEmpty()) return {};  // not located yet: never the working directory
    const QString path = QDir(path_).filePath(file);
    return QFileInfo(path).isFile() ? path : QString();
}

}  // namespace platform
