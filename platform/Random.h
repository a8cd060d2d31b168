#pragma once

#include <cstdint>
#include <functional>

namespace platform {

// A uniform random number over the whole unsigned 32-bit range.
std::uint32_t random32();

using RandomSource = std::function<std::uint32_t()>;
// Replaces where random32() takes its numbers from (tests script them); an empty source brings
// back the system's own. Returns the source it replaced.
RandomSource setRandomSource(RandomSource source);

}  // namespace platform
