#pragma once

#include <vector>

namespace platform {

// The path of a wheel's offset after the finger lets go, in points over seconds: a cubic
// ease-out onto its target, which lands softly and ends exactly on it. A fling starts at the
// finger's speed and slows down to rest; a settle takes a given time.
class WheelGlide {
public:
    // `velocity` in points a second, toward `to`; without speed toward it, it settles instead.
    static WheelGlide fling(double start, float from, float to, float velocity);
    static WheelGlide settle(double start, float from, float to, double duration);

    float offsetAt(double time) const;
    bool finishedAt(double time) const;
    float target() const { return to_; }

    // How far a released wheel coasts at `velocity` before it stops, before snapping to a row.
    static float coastDistance(float velocity);

private:
    WheelGlide(double start, float from, float to, double duration)
        : start_(start), from_(from), to_(to), duration_(duration) {}

    double start_;
    float from_;
    float to_;
    double duration_;
};

// The finger's speed over its last moves, from (time, offset) samples.
class DragVelocity {
public:
    void reset() { samples_.clear(); }
    void add(double time, float offset);
    // Points a second over the moves of the last moments before `now`; 0 once the finger rested.
    float at(double now) const;

private:
    struct Sample {
        double time;
        float offset;
    };
    std::vector<Sample> samples_;
};

}  // namespace platform
