#include "platform/View.h"

#include <QHash>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <algorithm>

#include "platform/Animator.h"
#include "platform/PaintBands.h"
#include "platform/ViewController.h"
#include "platform/Window.h"
#include "platform/WindowStage.h"

namespace platform {

namespace {

// Qt marks every new widget hidden until it is shown; only an explicit hide() counts as hidden.
bool isExplicitlyHidden(const QWidget* widget) {
    return widget->testAttribute(Qt::WA_WState_ExplicitShowHide) &&
           widget->testAttribute(Qt::WA_WState_Hidden);
}

// Shares `delta` (the superview's change along one axis) among the flexible parts of that axis,
// in proportion to their current sizes, as the phone does.
void resizeAxis(float& position, float& length, float oldSuperLength, float delta, bool flexLead,
                bool flexLength, bool flexTrail) {
    const int flexible = int{flexLead} + int{flexLength} + int{flexTrail};
    if (flexible == 0 || delta == 0.0f) return;
    const float lead = position;
    const float trail = oldSuperLength - position - length;
    const float total =
        (flexLead ? lead : 0.0f) + (flexLength ? length : 0.0f) + (flexTrail ? trail : 0.0f);
    const auto share = [&](bool flex, float part) {
        if (!flex) return 0.0f;
        return total > 0.0f ? delta * part / total : delta / static_cast<float>(flexible);
    };
    const float leadShare = share(flexLead, lead);
    const float lengthShare = share(flexLength, length);
    position += leadShare;
    length = std::max(0.0f, length + lengthShare);
}

// Whether every pixel of `pixels` is opaque; remembered per pixmap, as the same few patterns
// are asked about again whenever a view moves.
bool isOpaque(const QPixmap& pixels) {
    if (pixels.isNull()) return false;
    if (!pixels.hasAlphaChannel()) return true;
    static QHash<qint64, bool> known;
    const auto found = known.constFind(pixels.cacheKey());
    if (found != known.cend()) return *found;
    const QImage image = pixels.toImage().convertToFormat(QImage::Format_ARGB32);
    bool opaque = true;
    for (int y = 0; y < image.height() && opaque; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        opaque = std::all_of(line, line + image.width(), [](QRgb p) { return qAlpha(p) == 255; });
    }
    known.insert(pixels.cacheKey(), opaque);
    return opaque;
}

}  // namespace

View::View(const Rect& frame, QWidget* parent) : QWidget(parent) {
    frame_ = frame;
    presentation_ = frame;
    setGeometry(frame.toDrawnRect());
    // Like a subview on the phone, a view made inside a visible view shows at once.
    if (parent != nullptr) show();
}

View::~View() {
    // Qt hides the children while it tears this view down; their touches end silently rather
    // than travelling a half-destroyed responder chain.
    activeTouch_.reset();
    for (View* descendant : findChildren<View*>()) descendant->activeTouch_.reset();
}

void View::setFrame(const Rect& frame) {
    const Rect old = frame_;
    frame_ = frame;
    Animator& animator = Animator::shared();
    if (!animator.recordFrameChange(this, old, frame)) {
        animator.cancelAnimations(this);
        setPresentationFrame(frame);
    }
    if (old.width != frame.width || old.height != frame.height) {
        layoutSubviewsForNewSize(old.size());
    }
}

void View::setPresentationFrame(const Rect& frame) {
    presentation_ = frame;
    setGeometry(frame.toDrawnRect());
}

void View::syncFrameFromGeometry() {
    frame_ = Rect::fromQRect(geometry());
    presentation_ = frame_;
    for (View* subview : subviews()) subview->syncFrameFromGeometry();
}

void View::layoutSubviewsForNewSize(Size oldSize) {
    const float dw = frame_.width - oldSize.width;
    const float dh = frame_.height - oldSize.height;
    for (View* subview : subviews()) {
        const unsigned mask = subview->autoresizingMask();
        if (mask == AutoresizingNone) continue;
        Rect f = subview->frame();
        resizeAxis(f.x, f.width, oldSize.width, dw, mask & AutoresizingFlexibleLeftMargin,
                   mask & AutoresizingFlexibleWidth, mask & AutoresizingFlexibleRightMargin);
        resizeAxis(f.y, f.height, oldSize.height, dh, mask & AutoresizingFlexibleTopMargin,
                   mask & AutoresizingFlexibleHeight, mask & AutoresizingFlexibleBottomMargin);
        if (f != subview->frame()) subview->setFrame(f);
    }
}

View* View::superview() const {
    QWidget* parent = parentWidget();
    if (auto* stage = qobject_cast<WindowStage*>(parent)) return stage->host();
    return qobject_cast<View*>(parent);
}

std::vector<View*> View::subviews() const {
    std::vector<View*> views;
    // Reading the children changes nothing; the hook is not const only because it hands out
    // the widget that addSubview() changes.
    for (QObject* child : const_cast<View*>(this)->subviewParent()->children()) {
        if (auto* view = qobject_cast<View*>(child)) views.push_back(view);
    }
    return views;
}

void View::addSubview(View* view) {
    if (view == nullptr || view == this) return;
    QWidget* parent = subviewParent();
    if (view->parentWidget() == parent) {
        view->raise();
        return;
    }
    const bool hidden = isExplicitlyHidden(view);
    view->setParent(parent);  // Qt hides a widget that changes parent
    view->setGeometry(view->presentation_.toDrawnRect());
    if (!hidden) view->show();
}

void View::removeFromSuperview() {
    if (parentWidget() == nullptr) return;
    setParent(nullptr);  // the caller owns the view again; Qt leaves it hidden
}

void View::setUserInteractionEnabled(bool enabled) {
    userInteractionEnabled_ = enabled;
    // Qt then passes presses to the widget below, and skips this view's children too.
    setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
}

void View::setBackgroundColor(const Color& color) {
    background_ = color;
    updateOpaqueHint();
    update();
}

bool View::coversItsPixels() const {
    if (qobject_cast<const WindowStage*>(window()) != nullptr) return false;
    if (background_.isPattern())
        return isOpaque(background_.patternImage().pixmapFor(devicePixelRatioF()));
    return background_.color().alpha() == 255;
}

void View::updateOpaqueHint() {
    const bool opaque = coversItsPixels();
    if (testAttribute(Qt::WA_OpaquePaintEvent) != opaque)
        setAttribute(Qt::WA_OpaquePaintEvent, opaque);
}

void View::updateOpaqueHints() {
    updateOpaqueHint();
    for (View* view : findChildren<View*>()) view->updateOpaqueHint();
}

View* View::hitTest(Point point) {
    if (isExplicitlyHidden(this) || !userInteractionEnabled_ || !bounds().contains(point)) {
        return nullptr;
    }
    const std::vector<View*> views = subviews();
    for (auto it = views.rbegin(); it != views.rend(); ++it) {  // topmost first
        const Rect f = (*it)->frame();
        if (View* hit = (*it)->hitTest({point.x - f.x, point.y - f.y})) return hit;
    }
    return this;
}

Point View::originInWindow() const {
    Point origin;
    const QWidget* widget = this;
    while (widget != nullptr && !widget->isWindow()) {
        if (const auto* view = qobject_cast<const View*>(widget)) {
            origin.x += view->frame_.x;
            origin.y += view->frame_.y;
        } else {
            origin.x += static_cast<float>(widget->x());
            origin.y += static_cast<float>(widget->y());
        }
        widget = widget->parentWidget();
    }
    return origin;
}

Point View::convertPointToView(Point point, const View* target) const {
    const Point origin = originInWindow();
    const Point inWindow{point.x + origin.x, point.y + origin.y};
    if (target == nullptr) return inWindow;
    const Point targetOrigin = target->originInWindow();
    return {inWindow.x - targetOrigin.x, inWindow.y - targetOrigin.y};
}

Responder* View::nextResponder() const {
    if (viewController_ != nullptr) return viewController_;
    return superview();
}

void View::beginAnimations(const QString& animationId, void* /*context*/) {
    Animator::shared().begin(animationId);
}

void View::setAnimationDuration(double seconds) {
    Animator::shared().setDuration(seconds);
}

void View::setAnimationCompletion(std::function<void()> completion) {
    Animator::shared().setCompletion(std::move(completion));
}

void View::commitAnimations() {
    Animator::shared().commit();
}

void View::paintEvent(QPaintEvent* event) {
    if (background_.isClear()) return;
    QPainter painter(this);
    const QRect area = event->rect() & rect();
    if (background_.isPattern()) {
        // Drawn at a scale (a scaled window), the tiles are filtered so thin lines stay; at
        // 1:1 there is nothing to filter.
        if (painter.deviceTransform().isScaling())
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The brush origin is the widget's top left, so the tiles start there.
        const Image& tile = background_.patternImage();
        const QBrush brush(tile.pixmapFor(Image::pixelsPerPoint(painter)));
        paintInBands(painter, area, [&] { painter.fillRect(rect(), brush); });
    } else {
        const QColor color = background_.color();
        paintInBands(painter, area, [&] { painter.fillRect(rect(), color); });
    }
}

// Qt hands the press to the deepest widget under the pointer that takes mouse events and keeps
// sending it the moves and the release: exactly the view a touch belongs to.
void View::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (activeTouch_) return;  // another button of the same mouse adds no touch
    auto touch = std::make_shared<Touch>(this, event->scenePosition());
    activeTouch_ = touch;
    const TouchSet touches({touch});
    const Event touchEvent(touches);
    touchesBegan(touches, &touchEvent);  // may free this view: touch nothing afterwards
}

void View::mouseMoveEvent(QMouseEvent* event) {
    if (!activeTouch_) {
        event->ignore();
        return;
    }
    event->accept();
    const TouchPtr touch = activeTouch_;  // outlives this view if a responder frees it
    touch->moveTo(event->scenePosition(), TouchPhase::Moved);
    const TouchSet touches({touch});
    const Event touchEvent(touches);
    touchesMoved(touches, &touchEvent);
}

void View::mouseReleaseEvent(QMouseEvent* event) {
    if (!activeTouch_) {
        event->ignore();
        return;
    }
    event->accept();
    if (event->buttons() != Qt::NoButton) return;  // the touch lasts until the last button
    endActiveTouch(TouchPhase::Ended, event->scenePosition());
}

void View::endActiveTouch(TouchPhase phase, QPointF windowPosition) {
    const TouchPtr touch = std::move(activeTouch_);
    activeTouch_.reset();
    touch->moveTo(windowPosition, phase);
    const TouchSet touches({touch});
    const Event touchEvent(touches);
    if (phase == TouchPhase::Ended) {
        touchesEnded(touches, &touchEvent);
    } else {
        touchesCancelled(touches, &touchEvent);
    }
}

bool View::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::Paint:
            // A view on a scaled window's stage is drawn when the window draws the stage.
            if (const auto* stage = qobject_cast<const WindowStage*>(window());
                stage != nullptr && !stage->isRenderingForHost()) {
                return true;
            }
            break;
        case QEvent::ParentChange:
            // Onto or off a scaled window's stage.
            updateOpaqueHints();
            break;
        case QEvent::Hide:
        case QEvent::WindowBlocked:
        case QEvent::UngrabMouse:
        case QEvent::TouchCancel:
            // The press lost its receiver (hidden, blocked by a modal window, grab taken away).
            if (activeTouch_) {
                const QPointer<View> guard(this);
                const Point p = activeTouch_->locationInView(nullptr);
                endActiveTouch(TouchPhase::Cancelled, QPointF(p.x, p.y));
                if (guard.isNull()) return true;
            }
            break;
        default:
            break;
    }
    return QWidget::event(event);
}

}  // namespace platform
