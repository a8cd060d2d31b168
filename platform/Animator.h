#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/Geometry.h"

namespace platform {

class View;

// The time source of view animations, in seconds. Tests use a ManualClock and advance it.
class AnimationClock {
public:
    virtual ~AnimationClock() = default;
    virtual double now() const = 0;
};

class ManualClock : public AnimationClock {
public:
    double now() const override { return now_; }
    void advance(double seconds) { now_ += seconds; }

private:
    double now_ = 0.0;
};

// One committed animation block, as tests and diagnostics see it.
struct CommittedAnimation {
    struct Change {
        QPointer<View> view;
        Rect from;  // the model frame before the block
        Rect to;    // the model frame at the commit
    };
    QString name;
    double duration = 0.0;
    double startTime = 0.0;
    std::vector<Change> changes;
};

// Runs the named view animations: collects the frame changes of an open block and, once
// committed, moves each view's drawn frame from the old model frame to the new one with the
// platform's default ease-in-ease-out curve.
class Animator : public QObject {
    Q_OBJECT
public:
    static Animator& shared();

    void setClock(std::shared_ptr<AnimationClock> clock);
    double now() const { return clock_->now(); }

    void begin(const QString& name);
    void setDuration(double seconds);
    // Runs `completion` once every frame change of the open block has ended, stopped early or
    // lost its view; on a later pass of the main loop when the block moves nothing.
    void setCompletion(std::function<void()> completion);
    void commit();
    bool inBlock() const { return !openBlocks_.empty(); }

    // Called by View::setFrame while a block is open; returns false outside a block.
    bool recordFrameChange(View* view, const Rect& from, const Rect& to);

    // Moves every running animation to the clock's current time (the timer calls it too).
    void tick();
    bool isAnimating() const;
    bool isAnimating(const View* view) const;
    // Stops the running animation of `view`, leaving its drawn frame where it is.
    void cancelAnimations(const View* view);

    // Motion that is no frame change (a spinning wheel, say), driven by the same clock and
    // ticks: `step` gets the clock's time on every tick until it returns false, `owner` is
    // freed or stopMotion(owner) is called. One motion per owner; a new one replaces it.
    void startMotion(QObject* owner, std::function<bool(double now)> step);
    void stopMotion(const QObject* owner);
    bool isMoving(const QObject* owner) const;

    const std::vector<CommittedAnimation>& history() const { return history_; }
    void clearHistory() { history_.clear(); }

private:
    Animator();
    struct Running {
        QPointer<View> view;
        Rect from;
        Rect to;
        double start;
        double duration;
        unsigned long long id;
        unsigned long long block;
    };
    struct Motion {
        QPointer<QObject> owner;
        std::function<bool(double)> step;
        unsigned long long id;
    };
    // The completions of one committed block, waiting for its last running change.
    struct PendingCompletion {
        unsigned long long block;
        std::vector<std::function<void()>> calls;
    };
    void start(const CommittedAnimation& block, unsigned long long blockId);
    void tickMotions(double t);
    void stopTimerWhenIdle();
    static void mergeChange(CommittedAnimation& block, const CommittedAnimation::Change& change);
    // Takes out the completions of blocks with nothing left running.
    std::vector<std::function<void()>> takeEndedCompletions();

    unsigned long long nextId_ = 1;
    unsigned long long nextBlockId_ = 1;

    std::shared_ptr<AnimationClock> clock_;
    std::vector<CommittedAnimation> openBlocks_;
    std::vector<std::vector<std::function<void()>>> openCompletions_;  // one per open block
    std::vector<PendingCompletion> pendingCompletions_;
    std::vector<Running> running_;
    std::vector<Motion> motions_;
    std::vector<CommittedAnimation> history_;
    QTimer timer_;
};

}  // namespace platform
