/*
 * Turns the frame changes recorded between begin and commit into movements of the drawn frame.
 * Open blocks form a stack: committing an inner one folds its changes and completions into the
 * block below, while the outermost commit stamps a start time and fills the running list. One
 * timer then drives tick, which places the views, steps the free-form motions, stops the timer
 * when both lists are empty and finally calls the completions of blocks with nothing left running.
 * Entries are dropped by id, not by position, because callbacks may alter the lists midway.
 */
#include "platform/Animator.h"

#include <QElapsedTimer>
#include <algorithm>

#include "platform/Deferred.h"
#include "platform/View.h"

namespace platform {

namespace {

constexpr double defaultDuration = 0.2;
constexpr int frameIntervalMs = 16;  // about 60 frames a second

// Monotonic wall time, for the running application.
class SteadyClock : public AnimationClock {
public:
    SteadyClock() { timer_.start(); }
    double now() const override { return static_cast<double>(timer_.nsecsElapsed()) / 1e9; }

private:
    QElapsedTimer timer_;
};

// The default ease-in-ease-out timing curve, the cubic Bezier (0.42, 0) (0.58, 1): solves the
// curve's x for the time fraction and returns its y.
double easeInEaseOut(double t) {
    if (t <= 0.0) return 0.0;
    if (t >= 1.0) return 1.0;
    constexpr double x1 = 0.42, x2 = 0.58;
    // One coordinate of the curve at s: the end points are fixed at 0 and 1, and a and b are the
    // inner control values.
    const auto bezier = [](double a, double b, double s) {
        const double r = 1.0 - s;
        return 3.0 * r * r * s * a + 3.0 * r * s * s * b + s * s * s;
    };
    // Forty halvings pin s down to about 1e-12. For t = 0.25, s = 0.5 gives x = 0.5 and s = 0.25
    // gives about 0.274, both too far; the search settles near s = 0.225, where y is about 0.129.
    double lo = 0.0, hi = 1.0, s = t;
    for (int i = 0; i < 40; ++i) {  // x(s) rises monotonically: bisect
        s = (lo + hi) / 2.0;
        if (bezier(x1, x2, s) < t) {
            lo = s;
        } else {
            hi = s;
        }
    }
    return bezier(0.0, 1.0, s);
}

float lerp(float a, float b, double f) {
    return static_cast<float>(static_cast<double>(a) + (static_cast<double>(b) - a) * f);
}

Rect interpolate(const Rect& from, const Rect& to, double f) {
    return {lerp(from.x, to.x, f), lerp(from.y, to.y, f), lerp(from.width, to.width, f),
            lerp(from.height, to.height, f)};
}

}  // namespace

Animator& Animator::shared() {
    static Animator animator;
    return animator;
}

Animator::Animator() : clock_(std::make_shared<SteadyClock>()) {
    timer_.setInterval(frameIntervalMs);
    connect(&timer_, &QTimer::timeout, this, &Animator::tick);
}

// Null brings back a fresh steady clock, so now() can use clock_ unchecked. Running animations and
// motions keep times read from the earlier clock; swap clocks while nothing moves.
void Animator::setClock(std::shared_ptr<AnimationClock> clock) {
    clock_ = clock ? std::move(clock) : std::make_shared<SteadyClock>();
}

// Pushes onto both stacks together; commit pops them together, which keeps each block's
// completions at its own index.
void Animator::begin(const QString& name) {
    CommittedAnimation block;
    block.name = name;
    block.duration = defaultDuration;
    openBlocks_.push_back(std::move(block));
    openCompletions_.emplace_back();
}

// Applies to the innermost open block. A negative value becomes 0, which makes the commit jump
// straight to the target frames.
void Animator::setDuration(double seconds) {
    if (!openBlocks_.empty()) openBlocks_.back().duration = std::max(0.0, seconds);
}

// Adds to the block's list rather than replacing it, so several calls in one block all take
// effect.
void Animator::setCompletion(std::function<void()> completion) {
    if (!openCompletions_.empty() && completion) {
        openCompletions_.back().push_back(std::move(completion));
    }
}

// Keeps one change per view: a view moved from x = 0 to 10 and then from 10 to 30 ends up with the
// single change 0 to 30.
void Animator::mergeChange(CommittedAnimation& block, const CommittedAnimation::Change& change) {
    for (auto& existing : block.changes) {
        if (existing.view == change.view) {
            existing.to = change.to;  // keeps the frame from before the block
            return;
        }
    }
    block.changes.push_back(change);
}

bool Animator::recordFrameChange(View* view, const Rect& from, const Rect& to) {
    if (openBlocks_.empty()) return false;
    mergeChange(openBlocks_.back(), {view, from, to});
    return true;
}

void Animator::commit() {
    if (openBlocks_.empty()) return;  // a commit without a begin
    CommittedAnimation block = std::move(openBlocks_.back());
    openBlocks_.pop_back();
    std::vector<std::function<void()>> completions = std::move(openCompletions_.back());
    openCompletions_.pop_back();
    // The inner block's name and duration are dropped: a 0.2 s block inside a 0.5 s one moves its
    // views over 0.5 s.
    if (!openBlocks_.empty()) {
        // A nested block runs as part of the outermost one.
        for (const auto& change : block.changes) mergeChange(openBlocks_.back(), change);
        for (auto& completion : completions)
            openCompletions_.back().push_back(std::move(completion));
        return;
    }
    block.startTime = now();
    const unsigned long long blockId = nextBlockId_++;
    // Must come before the completions are parked: start may call cancelAnimations, which would
    // take a parked block with nothing running yet for an ended one.
    start(block, blockId);
    history_.push_back(std::move(block));
    if (completions.empty()) return;
    // False when start added nothing: views gone, frames unchanged or a zero duration.
    const bool moves = std::any_of(running_.begin(), running_.end(),
                                   [blockId](const Running& r) { return r.block == blockId; });
    if (moves) {
        pendingCompletions_.push_back({blockId, std::move(completions)});
    } else {
        for (auto& completion : completions) performLater(std::move(completion), this);
    }
}

// Moves the calls out and drops their entries, so each runs once and the caller can run them while
// they commit new blocks.
std::vector<std::function<void()>> Animator::takeEndedCompletions() {
    std::vector<std::function<void()>> ended;
    std::erase_if(pendingCompletions_, [&](PendingCompletion& pending) {
        const bool running = std::any_of(running_.begin(), running_.end(), [&](const Running& r) {
            return r.block == pending.block;
        });
        if (running) return false;
        for (auto& call : pending.calls) ended.push_back(std::move(call));
        return true;
    });
    return ended;
}

void Animator::start(const CommittedAnimation& block, unsigned long long blockId) {
    for (const auto& change : block.changes) {
        View* view = change.view.data();
        if (view == nullptr) continue;
        if (change.from == change.to) continue;  // nothing moves
        // A view has at most one running animation; the new one replaces the old, which may end
        // the older block and release its completions.
        cancelAnimations(view);
        if (block.duration <= 0.0) {
            view->setPresentationFrame(change.to);
            continue;
        }
        // Shows the old model frame at once instead of waiting for the first tick.
        view->setPresentationFrame(change.from);
        running_.push_back({change.view, change.from, change.to, block.startTime, block.duration,
                            nextId_++, blockId});
    }
    if (!running_.empty() && !timer_.isActive()) timer_.start();
}

void Animator::tick() {
    const double t = now();
    // Moving a view can make it set frames of its own; work on a copy and drop by id.
    const std::vector<Running> snapshot = running_;
    std::vector<unsigned long long> finished;
    for (const Running& animation : snapshot) {
        View* view = animation.view.data();
        if (view == nullptr) {
            finished.push_back(animation.id);
            continue;
        }
        // Started at 10.0 s with a duration of 0.2 s, a view at 10.05 s has progress 0.25, eased
        // to about 0.129 of the way. The division is sound because start() lets only positive
        // durations in.
        const double progress = std::clamp((t - animation.start) / animation.duration, 0.0, 1.0);
        if (progress >= 1.0) {
            finished.push_back(animation.id);
            // Sets the exact target, free of interpolation rounding.
            view->setPresentationFrame(animation.to);
        } else {
            view->setPresentationFrame(
                interpolate(animation.from, animation.to, easeInEaseOut(progress)));
        }
    }
    std::erase_if(running_, [&](const Running& r) {
        return std::find(finished.begin(), finished.end(), r.id) != finished.end();
    });
    tickMotions(t);
    stopTimerWhenIdle();
    // Last: a completion may start animations of its own.
    for (auto& completion : takeEndedCompletions()) completion();
}

void Animator::tickMotions(double t) {
    // A step may start or stop motions: work on a copy and drop by id.
    const std::vector<Motion> snapshot = motions_;
    std::vector<unsigned long long> finished;
    for (const Motion& motion : snapshot) {
        // A step that ran earlier in this pass may have stopped or replaced this motion; its old
        // copy must not run.
        const bool stillThere = std::any_of(motions_.begin(), motions_.end(),
                                            [&](const Motion& m) { return m.id == motion.id; });
        if (!stillThere) continue;
        // The owner is tested first, so a step is not called once its owner is freed.
        if (motion.owner.isNull() || !motion.step(t)) finished.push_back(motion.id);
    }
    std::erase_if(motions_, [&](const Motion& m) {
        return std::find(finished.begin(), finished.end(), m.id) != finished.end();
    });
}

void Animator::stopTimerWhenIdle() {
    if (running_.empty() && motions_.empty()) timer_.stop();
}

// The first step comes with the next tick, not from inside this call. The new id keeps a step that
// restarts its own motion from having the replacement dropped when the old one finishes.
void Animator::startMotion(QObject* owner, std::function<bool(double now)> step) {
    stopMotion(owner);
    motions_.push_back({owner, std::move(step), nextId_++});
    if (!timer_.isActive()) timer_.start();
}

// Leaves the timer running; the next tick stops it if nothing else moves.
void Animator::stopMotion(const QObject* owner) {
    std::erase_if(motions_, [owner](const Motion& m) { return m.owner.data() == owner; });
}

bool Animator::isMoving(const QObject* owner) const {
    return std::any_of(motions_.begin(), motions_.end(),
                       [owner](const Motion& m) { return m.owner.data() == owner; });
}

// Entries of freed views stay listed until the next tick, so they are not counted.
bool Animator::isAnimating() const {
    return std::any_of(running_.begin(), running_.end(),
                       [](const Running& r) { return !r.view.isNull(); });
}

bool Animator::isAnimating(const View* view) const {
    return std::any_of(running_.begin(), running_.end(),
                       [view](const Running& r) { return r.view.data() == view; });
}

// Removing the last running change of a block makes its completions due, even though the movement
// was cut short.
void Animator::cancelAnimations(const View* view) {
    std::erase_if(running_, [view](const Running& r) { return r.view.data() == view; });
    // Called from inside setFrame: the completions wait for a later pass.
    for (auto& completion : takeEndedCompletions()) performLater(std::move(completion), this);
}

}  // namespace platform
