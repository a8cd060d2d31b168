#include "platform/WheelGlide.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr double decelerationTime = 0.4;  // seconds for the speed to fall to 1/e
constexpr double sampleWindow = 0.1;      // seconds of moves that tell the finger's speed
constexpr float closeEnough = 0.25f;      // points short of the target that count as there

}  // namespace

float WheelGlide::coastDistance(float velocity) {
    return static_cast<float>(static_cast<double>(velocity) * decelerationTime);
}

WheelGlide WheelGlide::fling(double start, float from, float to, float velocity) {
    const float distance = to - from;
    // The glide's own time constant makes its starting speed the finger's.
    if (distance == 0.0f || velocity == 0.0f || (distance > 0.0f) != (velocity > 0.0f))
        return settle(start, from, to, 0.25);
    return {Kind::Decelerate, start, from, to,
            static_cast<double>(distance) / static_cast<double>(velocity)};
}

WheelGlide WheelGlide::settle(double start, float from, float to, double duration) {
    return {Kind::EaseOut, start, from, to, std::max(duration, 0.0)};
}

float WheelGlide::offsetAt(double time) const {
    if (finishedAt(time)) return to_;
    const double t = std::max(0.0, time - start_);
    double progress = 0.0;
    if (kind_ == Kind::Decelerate) {
        progress = 1.0 - std::exp(-t / time_);
    } else {
        const double rest = 1.0 - t / time_;
        progress = 1.0 - rest * rest * rest;  // cubic ease-out: starts fast, lands softly
    }
    return static_cast<float>(static_cast<double>(from_) +
                              static_cast<double>(to_ - from_) * progress);
}

bool WheelGlide::finishedAt(double time) const {
    const double t = time - start_;
    if (kind_ == Kind::EaseOut) return t >= time_;
    const double left = std::abs(static_cast<double>(to_ - from_)) * std::exp(-t / time_);
    return left < closeEnough;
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
