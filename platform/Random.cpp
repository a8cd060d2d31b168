/*
 * Serves random numbers from one process-wide source that can be swapped at run time, falling back
 * to Qt's global generator while that source is empty.
 */
#include "platform/Random.h"

#include <QRandomGenerator>
#include <utility>

namespace platform {

namespace {

RandomSource& replacement() {
    static RandomSource source;
    return source;
}

}  // namespace

std::uint32_t random32() {
    if (const RandomSource& source = replacement()) return source();
    return QRandomGenerator::global()->generate();
}

RandomSource setRandomSource(RandomSource source) {
    return std::exchange(replacement(), std::move(source));
}

}  // namespace platform
