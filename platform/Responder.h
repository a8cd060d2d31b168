#pragma once

#include <QPointF>
#include <QPointer>
#include <memory>
#include <vector>

#include "platform/Geometry.h"

namespace platform {

class View;

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

// One finger (or the mouse) on the screen, from press to release. Its view is the view the touch
// began on; it never changes while the finger moves. A freed view reads back as null.
class Touch {
public:
    Touch(View* view, QPointF windowPosition);

    View* view() const;
    TouchPhase phase() const { return phase_; }
    // The touch's position in the coordinates of `inView` (in window coordinates when null).
    Point locationInView(const View* inView) const;
    Point previousLocationInView(const View* inView) const;

    void moveTo(QPointF windowPosition, TouchPhase phase);

private:
    QPointer<View> view_;
    QPointF windowPosition_;
    QPointF previousWindowPosition_;
    TouchPhase phase_ = TouchPhase::Began;
};

using TouchPtr = std::shared_ptr<Touch>;

// The touches of one phase that are delivered together.
class TouchSet {
public:
    TouchSet() = default;
    explicit TouchSet(std::vector<TouchPtr> touches) : touches_(std::move(touches)) {}

    // Any one of the touches, or null for an empty set.
    Touch* anyObject() const { return touches_.empty() ? nullptr : touches_.front().get(); }
    std::size_t count() const { return touches_.size(); }
    auto begin() const { return touches_.begin(); }
    auto end() const { return touches_.end(); }

private:
    std::vector<TouchPtr> touches_;
};

// The event that carries a delivery; it knows every touch that is down.
class Event {
public:
    explicit Event(TouchSet allTouches) : allTouches_(std::move(allTouches)) {}
    const TouchSet& allTouches() const { return allTouches_; }

private:
    TouchSet allTouches_;
};

// An object in the responder chain. Touches a responder does not handle go on to the next one.
class Responder {
public:
    Responder() = default;
    Responder(const Responder&) = delete;
    Responder& operator=(const Responder&) = delete;
    virtual ~Responder() = default;

    virtual Responder* nextResponder() const = 0;

    virtual void touchesBegan(const TouchSet& touches, const Event* event);
    virtual void touchesMoved(const TouchSet& touches, const Event* event);
    virtual void touchesEnded(const TouchSet& touches, const Event* event);
    virtual void touchesCancelled(const TouchSet& touches, const Event* event);
};

}  // namespace platform
