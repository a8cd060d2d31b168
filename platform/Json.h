#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace platform {

// The deepest nesting of arrays and objects that parseJsonDocument accepts. Reading is iterative,
// but copying or printing a value recurses, so a hostile document could overflow the stack of
// whoever uses the result.
inline constexpr int maximumJsonNesting = 512;

// True when `bytes` is well-formed UTF-8 (RFC 3629): no stray continuation bytes, no truncated
// sequences, no overlong forms, no surrogates (U+D800..U+DFFF) and nothing above U+10FFFF.
bool isValidUtf8(std::string_view bytes);

// Reads a JSON text (RFC 8259) strictly: no comments, trailing commas, single quotes, NaN,
// leading zeros, unescaped control characters or trailing garbage, and no byte order mark.
// Only an object or an array is accepted at the top level. Any error gives no value, silently.
std::optional<nlohmann::json> parseJsonDocument(std::string_view utf8Text);

}  // namespace platform
