#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

// Drops the fraction (truncation toward zero) and saturates at the ends of the 32-bit range;
// NaN counts as 0. Plain casts are undefined for values out of range.
inline std::int32_t truncateToInt32(float value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}
