/*
 * Keeps a touch's current and previous positions in window coordinates and converts them only when
 * asked, so both are measured from where the view stands at that moment.
 */
#include "platform/Responder.h"
#include "platform/View.h"

namespace platform {

namespace {
Point toPoint(QPointF p) {
    return {static_cast<float>(p.x()), static_cast<float>(p.y())};
}

Point inViewCoordinates(QPointF windowPosition, const View* inView) {
    const Point p = toPoint(windowPosition);
    if (inView == nullptr) return p;
    // With the view's origin at (100, 50), a touch at (120, 80) in the window reads as (20, 30).
    const Point origin = inView->originInWindow();
    return {p.x - origin.x, p.y - origin.y};
}
}  // namespace

Touch::Touch(View* view, QPointF windowPosition)
    : view_(view), windowPosition_(windowPosition), previousWindowPosition_(windowPosition) {}

View* Touch::view() const {
    return view_.data();
}

Point Touch::locationInView(const View* inView) const {
    return inViewCoordinates(windowPosition_, inView);
}

Point Touch::previousLocationInView(const View* inView) const {
    return inViewCoordinates(previousWindowPosition_, inView);
}

void Touch::moveTo(QPointF windowPosition, TouchPhase phase) {
    // Must come before the overwrite, or the previous position would equal the new one.
    previousWindowPosition_ = windowPosition_;
    windowPosition_ = windowPosition;
    phase_ = phase;
}

}  // namespace platform
