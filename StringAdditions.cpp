#include "StringAdditions.h"

namespace {

// Where `sought` is found in `receiver` under `options`, or -1.
qsizetype rangeOfString(const QString& receiver, const QString& sought, std::uint32_t options) {
    if (sought.isEmpty() || sought.size() > receiver.size()) return -1;
    const Qt::CaseSensitivity cs =
        (options & CaseInsensitiveSearch) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const bool backwards = (options & BackwardsSearch) != 0;
    if (options & AnchoredSearch) {
        // Anchored: only at the start, or at the end when searching backwards.
        const bool found =
            backwards ? receiver.endsWith(sought, cs) : receiver.startsWith(sought, cs);
        if (!found) return -1;
        return backwards ? receiver.size() - sought.size() : 0;
    }
    return backwards ? receiver.lastIndexOf(sought, -1, cs) : receiver.indexOf(sought, 0, cs);
}

}  // namespace

bool containsString(const QString& receiver, const QString& sought, std::uint32_t options) {
    return rangeOfString(receiver, sought, options) >= 0;
}

bool containsString(const QString& receiver, const QString& sought) {
    return containsString(receiver, sought, 0);
}
