#include "platform/WheelGlide.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr double coastTime = 0.4;     // a released wheel coasts as far as it would go in this
constexpr double longestGlide = 2.0;  // seconds
constexpr double sampleWindow = 0.1;  // seconds of moves that tell the finger's speed

}  // namespace

float WheelGlide::coastDistance(float velocity) {
    return static_cast<float>(static_cast<double>(velocity) * coastTime);
}

WheelGlide WheelGlide::fling(double start, float from, float to, float velocity) {
    const float distance = to - from;
    if (distance == 0.0f || velocity == 0.0f || (distance > 0.0f) != (velocity > 0.0f))
        return settle(start, from, to, 0.25);
    // The cubic ease-out starts at three times its mean speed: this length of it starts at the
    // finger's speed, and slows down to rest on the target.
    const double duration = 3.0 * static_cast<double>(distance) / static_cast<double>(velocity);
    return settle(start, from, to, std::clamp(duration, 0.2, longestGlide));
}

WheelGlide WheelGlide::settle(double start, float from, float to, double duration) {
    return {start, from, to, std::max(duration, 0.0)};
}

float WheelGlide::offsetAt(double time) const {
    if (finishedAt(time)) return to_;
    const double rest = 1.0 - std::max(0.0, time - start_) / duration_;
    const double progress = 1.0 - rest * rest * rest;  // cubic ease-out: fast, then softly
    return static_cast<float>(static_cast<double>(from_) +
                              static_cast<double>(to_ - from_) * progress);
}

bool WheelGlide::finishedAt(double time) const {
    return time - start_ >= duration_;
}

void DragVelocity::add(double time, float offset) {
    samples_.push_back({time, offset});
    std::erase_if(samples_, [time](const Sample& s) { return s.time < time - sampleWindow; });
}

float DragVelocity::at(double now) const {
    // Only the moves of the last moments count: a finger that stopped before letting go
    // throws nothing.
    const auto recent = std::find_if(samples_.begin(), samples_.end(), [now](const Sample& s) {
        return s.time >= now - sampleWindow;
    });
    if (recent == samples_.end() || samples_.size() < 2) return 0.0f;
    const Sample& first = *recent;
    const Sample& last = samples_.back();
    const double span = last.time - first.time;
    if (span <= 0.0) return 0.0f;
    return static_cast<float>(static_cast<double>(last.offset - first.offset) / span);
}

}  // namespace platform
