/*
 * Parses a leading integer by hand in 64-bit arithmetic, saturating at the 32-bit limits.
 */
#include "platform/TextConversion.h"

#include <algorithm>
#include <limits>

namespace platform {

std::int32_t intValue(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace()) ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    // Accumulated as a magnitude one past the largest positive value, so INT32_MIN fits.
    constexpr std::int64_t limit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9') break;
        // Capping at every digit keeps endless digit strings from overflowing the 64-bit sum. The
        // text 2147483648 reaches the cap and returns 2147483647, while with a minus sign it
        // returns -2147483648.
        magnitude = std::min(limit, magnitude * 10 + (c - u'0'));
    }
    if (negative) return static_cast<std::int32_t>(-magnitude);
    return static_cast<std::int32_t>(std::min(magnitude, limit - 1));
}

}  // namespace platform
