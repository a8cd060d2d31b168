#include "platform/UrlText.h"

#include <algorithm>

namespace platform {

namespace {

bool mayStandInUrl(QChar c) {
    const char16_t code = c.unicode();
    if (code <= 0x20 || code >= 0x7F) return false;
    switch (code) {
        case u'"':
        case u'<':
        case u'>':
        case u'\\':
        case u'^':
        case u'`':
        case u'{':
        case u'|':
        case u'}':
            return false;
        default:
            return true;
    }
}

}  // namespace

std::optional<QUrl> urlWithString(const QString& text) {
    if (text.isEmpty() || !std::all_of(text.begin(), text.end(), mayStandInUrl)) {
        return std::nullopt;
    }
    // Strict: a '%' must start an escape, and every part must be well formed.
    QUrl url = QUrl::fromEncoded(text.toLatin1(), QUrl::StrictMode);
    if (!url.isValid()) return std::nullopt;
    return url;
}

}  // namespace platform
