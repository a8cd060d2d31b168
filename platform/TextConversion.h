#pragma once

#include <QString>
#include <cstdint>

namespace platform {

// The leading decimal integer of `text`: white space first is skipped, then an optional sign
// and digits are read up to the first other character. No digits give 0; a value past the 32-bit
// range stops at its end.
std::int32_t intValue(const QString& text);

}  // namespace platform
