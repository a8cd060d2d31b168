#include "platform/Bundle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace platform {

namespace {

// The bundle beside the binary (build tree), else the installed one under share/.
QString locateBundle() {
    const QString override = qEnvironmentVariable("BATTERY_ESTIMATOR_BUNDLE");
    if (!override.isEmpty()) return override;
    const QDir appDir(QCoreApplication::applicationDirPath());
    const QStringList candidates = {
        appDir.filePath(QStringLiteral(BATTERY_BUNDLE_NAME)),
        appDir.filePath(QStringLiteral("../" BATTERY_INSTALL_BUNDLE_DIR)),
    };
    for (const QString& candidate : candidates) {
        if (QFileInfo(candidate).isDir()) return QDir(candidate).canonicalPath();
    }
    return candidates.front();
}

}  // namespace

Bundle& Bundle::mainBundle() {
    static Bundle bundle(locateBundle());
    return bundle;
}

QString Bundle::pathForResource(const QString& name, const QString& type) const {
    const QString file = type.isEmpty() ? name : name + QLatin1Char('.') + type;
    // A resource name is a plain file name: nothing may climb out of the bundle.
    if (file.isEmpty() || file.contains(QLatin1Char('/')) || file.startsWith(QLatin1Char('.')))
        return {};
    const QString path = QDir(path_).filePath(file);
    return QFileInfo(path).isFile() ? path : QString();
}

}  // namespace platform
