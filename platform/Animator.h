#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>
#include <map>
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
    // Called once every change of the open block has ended: `finished` is false when one of them
    // was cancelled (by a new frame for its view or the view's end). A block that moves nothing
    // completes at its commit.
    using Completion = std::function<void(bool finished)>;
    void setCompletion(Completion completion);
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
    struct PendingCompletion {
        Completion completion;
        bool finished = true;
    };
    void start(const CommittedAnimation& block, unsigned long long blockId);
    // Drops the running animations with the given ids, then calls the completions of the blocks
    // that have nothing left running.
    void retire(const std::vector<unsigned long long>& ids, bool finished);
    static void mergeChange(CommittedAnimation& block, const CommittedAnimation::Change& change);

    unsigned long long nextId_ = 1;
    unsigned long long nextBlockId_ = 1;

    std::shared_ptr<AnimationClock> clock_;
    std::vector<CommittedAnimation> openBlocks_;
    std::vector<Completion> openCompletions_;                      // one per open block
    std::map<unsigned long long, PendingCompletion> completions_;  // by block id
    std::vector<Running> running_;
    std::vector<CommittedAnimation> history_;
    QTimer timer_;
};

}  // namespace platform
