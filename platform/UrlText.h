#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace platform {

// The URL that `text` spells out as it stands, without escaping anything: none when the text is
// no valid URL (a character that may not stand in a URL, such as a space, non-ASCII text, a '%'
// that starts no escape, or a malformed part).
std::optional<QUrl> urlWithString(const QString& text);

}  // namespace platform
