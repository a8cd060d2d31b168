#pragma once

#include <QObject>
#include <QString>

namespace platform {

// Loads one of this layer's separately built modules and gives its instance, which lives for the
// rest of the process. The module is looked for beside the binary (the build tree, or a test or
// benchmark folder below it), else where it is installed: in a folder named after the
// application under the library directory. Null, with a log line naming `what`, when it is
// missing or does not load.
QObject* loadPlatformModule(const QString& fileName, const QString& what);

}  // namespace platform
