/*
 * Copies the descriptor's name, version and display name into Qt's application-wide properties,
 * leaving its other fields unread.
 */
#include "platform/ApplicationDescriptor.h"

#include <QGuiApplication>

namespace platform {

void adoptIdentity(const ApplicationDescriptor& application) {
    QCoreApplication::setApplicationName(application.name);
    QCoreApplication::setApplicationVersion(application.version);
    QGuiApplication::setApplicationDisplayName(application.displayName);
}

}  // namespace platform
