/*
 * Turns touches along a horizontal track into a value within the limits, and paints track and
 * thumb from that value. A press, a move and a release each map the finger's x through
 * valueForLocation(), the inverse of the thumbCentreForValue() that painting uses, so the thumb's
 * centre stays under the finger until it reaches an end of its travel. trackTo() stores the user's
 * moves and may report them, while setValue() only clamps and repaints. A press sets tracking_,
 * which lets later touches through and selects the highlighted images until release or
 * cancellation.
 */
#include "platform/Slider.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// The image of `state`, else the normal state's, else none.
Image imageForState(const std::map<ControlState, Image>& images, ControlState state) {
    auto found = images.find(state);
    // A null image stored for a state counts as unset, so storing one brings back the normal
    // state's image.
    if (found != images.end() && !found->second.isNull()) return found->second;
    found = images.find(ControlStateNormal);
    return found != images.end() ? found->second : Image();
}

// A track image stretches to any length with its ends kept as drawn. One that was not made
// resizable keeps ends as long as it is high: the round end of a capsule.
Image stretchableTrack(const Image& image) {
    if (image.isNull() || image.isResizable()) return image;
    // Half the width is the upper bound, so the two caps never overlap: a 20 x 9 image gets caps
    // of 4.5, a 6 x 10 one caps of 3.
    const float cap = std::min(image.size().height / 2.0f, image.size().width / 2.0f);
    return image.resizableImageWithCapInsets({0.0f, cap, 0.0f, cap});
}

float touchX(const TouchSet& touches, const View* view) {
    const Touch* touch = touches.anyObject();
    return touch ? touch->locationInView(view).x : 0.0f;
}

constexpr float defaultThumbDiameter = 28.0f;
constexpr float defaultTrackHeight = 4.0f;

}  // namespace

Slider::Slider(const Rect& frame, QWidget* parent) : Control(frame, parent) {}

void Slider::setValue(float value) {
    // NaN would pass through the clamp and then differ even from itself, so it becomes the
    // minimum.
    const float clamped = std::isnan(value) ? minimum_ : std::clamp(value, minimum_, maximum_);
    if (clamped == value_) return;
    value_ = clamped;
    update();
}

void Slider::setMinimumValue(float minimum) {
    if (std::isnan(minimum)) return;
    minimum_ = minimum;
    // The newest limit wins and pushes the other along, as std::clamp needs minimum <= maximum.
    // With a range of 0 to 1, a new minimum of 5 makes both limits 5, and the value follows.
    maximum_ = std::max(maximum_, minimum_);
    setValue(value_);
    // setValue() repaints only when the value changes, but new limits move the thumb even under an
    // unchanged value.
    update();
}

void Slider::setMaximumValue(float maximum) {
    if (std::isnan(maximum)) return;
    maximum_ = maximum;
    minimum_ = std::min(minimum_, maximum_);
    setValue(value_);
    update();
}

void Slider::setMinimumTrackImage(const Image& image, ControlState state) {
    minimumTrack_[state] = stretchableTrack(image);
    update();
}

void Slider::setMaximumTrackImage(const Image& image, ControlState state) {
    maximumTrack_[state] = stretchableTrack(image);
    update();
}

void Slider::setThumbImage(const Image& image, ControlState state) {
    thumb_[state] = image;
    update();
}

Image Slider::minimumTrackImage(ControlState state) const {
    return imageForState(minimumTrack_, state);
}

Image Slider::maximumTrackImage(ControlState state) const {
    return imageForState(maximumTrack_, state);
}

Image Slider::thumbImage(ControlState state) const {
    return imageForState(thumb_, state);
}

// The thumb travels between half its width from either end; its normal size sets the travel,
// so that the geometry does not jump when a highlighted thumb of another size shows.
QSizeF Slider::thumbSize() const {
    const Image image = thumbImage(ControlStateNormal);
    if (!image.isNull()) return {image.size().width, image.size().height};
    const float diameter = std::min(defaultThumbDiameter, frame().height);
    return {diameter, diameter};
}

// With a frame 200 wide and a thumb 28 wide, half is 14 and travel 172, so 0.25 in a range of 0 to
// 1 lands at 14 + 43 = 57.
float Slider::thumbCentreForValue(float value) const {
    const float half = static_cast<float>(thumbSize().width()) / 2.0f;
    const float travel = std::max(0.0f, frame().width - 2.0f * half);
    const float range = maximum_ - minimum_;
    const float clamped = std::clamp(value, minimum_, maximum_);
    // An empty range puts the thumb at the left end instead of dividing by zero.
    const float fraction = range > 0.0f ? (clamped - minimum_) / range : 0.0f;
    return half + fraction * travel;
}

float Slider::valueForLocation(float x) const {
    const float half = static_cast<float>(thumbSize().width()) / 2.0f;
    const float travel = frame().width - 2.0f * half;
    // Without room to travel there is nothing to divide by, so any touch gives the minimum.
    if (!(travel > 0.0f)) return minimum_;
    const float fraction = std::clamp((x - half) / travel, 0.0f, 1.0f);
    return std::clamp(minimum_ + fraction * (maximum_ - minimum_), minimum_, maximum_);
}

void Slider::trackTo(float x) {
    const float newValue = valueForLocation(x);
    // Moves that leave the value as it was, such as dragging on past an end, send no action.
    if (newValue == value_) return;
    value_ = newValue;
    update();
    if (continuous_) sendActionsForControlEvents(ControlEvent::ValueChanged);
}

void Slider::touchesBegan(const TouchSet& touches, const Event*) {
    tracking_ = true;
    // Taken before trackTo(), because the press itself already moves the thumb to the finger.
    valueAtPress_ = value_;
    update();
    trackTo(touchX(touches, this));
}

void Slider::touchesMoved(const TouchSet& touches, const Event*) {
    if (tracking_) trackTo(touchX(touches, this));
}

void Slider::touchesEnded(const TouchSet& touches, const Event*) {
    if (!tracking_) return;
    // The release position counts too, so the comparison below sees the final value.
    trackTo(touchX(touches, this));
    tracking_ = false;
    update();
    // Compares only start and finish: a drag from 0.3 to 0.8 and back to 0.3 reports nothing.
    if (!continuous_ && value_ != valueAtPress_)
        sendActionsForControlEvents(ControlEvent::ValueChanged);
}

void Slider::touchesCancelled(const TouchSet&, const Event*) {
    if (!tracking_) return;
    tracking_ = false;
    update();
    // The thumb stays where the user left it; a deferred report still tells of the move.
    if (!continuous_ && value_ != valueAtPress_)
        sendActionsForControlEvents(ControlEvent::ValueChanged);
}

void Slider::paintEvent(QPaintEvent* event) {
    View::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    const ControlState state = tracking_ ? ControlStateHighlighted : ControlStateNormal;
    const qreal width = frame().width;
    const qreal centreY = frame().height / 2.0;
    const qreal thumbX = thumbCentreForValue(value_);

    const auto drawTrack = [&](const Image& image, qreal left, qreal right, QColor fallback) {
        // Skips an empty stretch, such as the maximum side when a thumb without width stands at
        // the right end.
        if (right <= left) return;
        if (!image.isNull()) {
            const qreal h = image.size().height;
            image.drawInRect(painter, QRectF(left, centreY - h / 2.0, right - left, h));
            return;
        }
        const qreal h = defaultTrackHeight;
        painter.setPen(Qt::NoPen);
        painter.setBrush(fallback);
        painter.drawRoundedRect(QRectF(left, centreY - h / 2.0, right - left, h), h / 2.0, h / 2.0);
    };
    // Both tracks meet at the thumb's centre, and the thumb is painted after them to cover the
    // joint.
    drawTrack(minimumTrackImage(state), 0.0, thumbX, QColor(0, 122, 255));
    drawTrack(maximumTrackImage(state), thumbX, width, QColor(182, 182, 186));

    const Image thumb = thumbImage(state);
    if (!thumb.isNull()) {
        const QSizeF size(thumb.size().width, thumb.size().height);
        thumb.drawInRect(
            painter,
            QRectF(QPointF(thumbX - size.width() / 2.0, centreY - size.height() / 2.0), size));
        return;
    }
    // One point less than half the size keeps the outline inside it: 28 gives a radius of 13, and
    // the pen reaches 13.5.
    const qreal radius = thumbSize().width() / 2.0 - 1.0;
    painter.setPen(QPen(QColor(160, 160, 165), 1.0));
    painter.setBrush(tracking_ ? QColor(230, 230, 235) : QColor(Qt::white));
    painter.drawEllipse(QPointF(thumbX, centreY), radius, radius);
}

}  // namespace platform
