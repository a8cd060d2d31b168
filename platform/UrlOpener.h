#pragma once

#include <QUrl>

namespace platform {

// Hands `url` to the desktop's opener for its scheme (the web browser for http and https).
// Returns false when nothing could open it.
bool openUrl(const QUrl& url);

}  // namespace platform
