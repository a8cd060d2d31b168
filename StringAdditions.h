#pragma once

#include <QString>
#include <cstdint>

// Substring tests on text, with the platform's string-comparison flags.
enum StringCompareOptions : std::uint32_t {
    CaseInsensitiveSearch = 1,
    LiteralSearch = 2,
    BackwardsSearch = 4,
    AnchoredSearch = 8,
};

// Whether `sought` occurs in `receiver`. An empty `sought` is never found.
bool containsString(const QString& receiver, const QString& sought, std::uint32_t options);
// Case-sensitive form.
bool containsString(const QString& receiver, const QString& sought);
