#pragma once

#include <QUrl>

namespace platform {

// Hands `url` to the desktop's opener for its scheme (the web browser for http and https).
// Returns false when nothing could open it.
bool openUrl(const QUrl& url);

// Whether an installed application handles the scheme of `url`: the desktop's default handler
// for that URL scheme, as its own launchers find it.
bool canOpenUrl(const QUrl& url);

}  // namespace platform
