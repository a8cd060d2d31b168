/*
 * Shows a screen laid out in points inside a desktop window of another size. At a scale of 1 the
 * views are the window's own children; at other scales they live in a stage, which is drawn into
 * an image that the window paints centred, while pointer events are mapped back into points and
 * sent to the stage. setScale sizes the window from a scale and resizeEvent finds a scale from the
 * window's size; both end in applyScale, which builds or drops the stage.
 */
#include "platform/Window.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QWheelEvent>
#include <QWindow>
#include <QWindowStateChangeEvent>
#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/Screen.h"
#include "platform/ViewController.h"
#include "platform/WindowStage.h"

namespace platform {

namespace {

qreal& initialScaleSetting() {
    static qreal scale = 1.0;
    return scale;
}

// Smaller than this a screen is no longer of use; the window stops shrinking there.
constexpr qreal kMinimumScale = 0.25;
// Room kept for the title bar that the desktop adds above the window.
constexpr int kTitleBarAllowance = 40;

// The events that forwardToStage handles. Its default branch casts to QMouseEvent, so a type added
// here that is no mouse event needs a case of its own there.
bool isPointerEvent(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::Enter:
        case QEvent::Leave:
            return true;
        default:
            return false;
    }
}

// Qt also marks a widget hidden that was simply not shown yet; with both flags set, it was hidden
// by a call.
bool explicitlyHidden(const QWidget* widget) {
    return widget->testAttribute(Qt::WA_WState_ExplicitShowHide) &&
           widget->testAttribute(Qt::WA_WState_Hidden);
}

}  // namespace

Window::Window(const Rect& frame) : View(frame, nullptr) {
    setWindowTitle(QGuiApplication::applicationDisplayName());
    setMinimumSize(pixelSizeFor(kMinimumScale));
    qreal scale = initialScaleSetting();
    if (!(scale > 0.0)) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        scale =
            screen != nullptr ? scaleToFit(frame.size(), screen->availableGeometry().size()) : 1.0;
    }
    setScale(scale);
}

Window::~Window() {
    // The views go first, while the window they belong to is still whole.
    stage_.reset();
}

void Window::setInitialScale(qreal scale) {
    initialScaleSetting() = scale;
}

// Never enlarges, and stops at the minimum even when that does not fit. A 768 x 1024 screen in
// 1366 x 768 available pixels gives 1.78 across and (768 - 40) / 1024 = 0.71 down, so 0.71.
qreal Window::scaleToFit(Size screen, QSize available) {
    if (!(screen.width > 0.0f) || !(screen.height > 0.0f)) return 1.0;
    const qreal across = available.width() / static_cast<qreal>(screen.width);
    const qreal down =
        (available.height() - kTitleBarAllowance) / static_cast<qreal>(screen.height);
    return std::clamp(std::min(across, down), kMinimumScale, 1.0);
}

QSize Window::pixelSizeFor(qreal scale) const {
    const Rect f = frame();
    return {static_cast<int>(std::lround(static_cast<qreal>(f.width) * scale)),
            static_cast<int>(std::lround(static_cast<qreal>(f.height) * scale))};
}

// Maps points to window pixels, with the screen centred. A 320 x 480 screen at 1.5 in a 501 x 720
// window leaves 21 pixels across, so it starts at 10 and the point 100, 100 lands on 160, 150.
QTransform Window::screenTransform() const {
    const Rect f = frame();
    const qreal dx = (width() - static_cast<qreal>(f.width) * scale_) / 2.0;
    const qreal dy = (height() - static_cast<qreal>(f.height) * scale_) / 2.0;
    // Whole pixels from the window's edge, so the screen's pixels meet the window's.
    return QTransform::fromTranslate(std::floor(std::max(0.0, dx)), std::floor(std::max(0.0, dy)))
        .scale(scale_, scale_);
}

void Window::setScale(qreal scale) {
    if (!(scale > 0.0)) return;
    // resize() on a visible window calls resizeEvent at once, which would work the scale out again
    // from rounded pixels: 0.333 of 320 points is 107 pixels, a width that reads back as 0.334.
    settingScale_ = true;
    applyScale(scale);
    resize(pixelSizeFor(scale));
    settingScale_ = false;
}

void Window::applyScale(qreal scale) {
    scale_ = scale;
    if (Screen* screen = Screen::mainScreen()) screen->setWindowScale(scale);
    const bool staged = std::abs(scale - 1.0) > 1e-6;
    if (staged && !stage_) {
        stage_ = std::make_unique<WindowStage>(this);
        stage_->setGeometry(bounds().toDrawnRect());
        moveViews(this, stage_.get());
        if (isVisible()) stage_->show();
    } else if (!staged && stage_) {
        // The views must leave before the stage is destroyed, as a widget deletes its children.
        moveViews(stage_.get(), this);
        stage_.reset();
    }
    update();
}

void Window::moveViews(QWidget* from, QWidget* to) {
    // A copy, since setParent takes children out of the list being walked. Each moved widget lands
    // on top, so going bottom first keeps the order.
    const QObjectList children = from->children();  // in stacking order, bottom first
    for (QObject* child : children) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget == nullptr || widget->isWindow()) continue;
        const bool hidden = explicitlyHidden(widget);
        widget->setParent(to);  // keeps the geometry; Qt hides a widget that changes parent
        if (!hidden) widget->show();
    }
}

QWidget* Window::subviewParent() {
    return stage_ ? static_cast<QWidget*>(stage_.get()) : this;
}

void Window::setRootViewController(ViewController* controller) {
    if (root_ == controller) return;
    if (root_ != nullptr && root_->isViewLoaded() && root_->view()->superview() == this) {
        root_->view()->removeFromSuperview();
    }
    root_ = controller;
    if (controller == nullptr) return;
    View* content = controller->view();
    content->setFrame(bounds());
    addSubview(content);
}

void Window::makeKeyAndVisible() {
    ViewController* root = root_.data();
    // Read before show() changes it: a call on a visible window raises and activates it, without
    // appearance calls.
    const bool appearing = !isVisible();
    if (appearing && root != nullptr) root->viewWillAppear(false);
    show();
    raise();
    activateWindow();
    if (appearing && root != nullptr) root->viewDidAppear(false);
}

// Records the changed points for drawStageChanges and asks for a repaint of the matching pixels.
// The extra pixel on each side covers smoothed edges: at 0.75 with no margin beside the screen, a
// 20 x 20 rectangle at 10, 10 becomes 18 x 18 at 6, 6.
void Window::stageNeedsDisplay(const QRegion& region) {
    stageChanged_ += region;
    const QTransform transform = screenTransform();
    QRegion changed;
    for (const QRect& r : region) {
        changed += transform.mapRect(QRectF(r)).toAlignedRect().adjusted(-1, -1, 1, 1);
    }
    update(changed);
}

void Window::changeEvent(QEvent* event) {
    View::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) return;
    const auto* change = static_cast<QWindowStateChangeEvent*>(event);
    const bool was = change->oldState().testFlag(Qt::WindowMinimized);
    const bool is = windowState().testFlag(Qt::WindowMinimized);
    if (was != is) Q_EMIT minimizedChanged(is);
}

// The user resized the window: the screen takes the largest scale that fits it.
void Window::resizeEvent(QResizeEvent* event) {
    View::resizeEvent(event);
    if (settingScale_) return;
    const Rect f = frame();
    const qreal across = width() / static_cast<qreal>(f.width);
    const qreal down = height() / static_cast<qreal>(f.height);
    // May exceed 1, unlike scaleToFit. A 320 x 480 screen in a 640 x 600 window gets min(2, 1.25)
    // = 1.25 and leaves 120 pixels on each side.
    applyScale(std::max(kMinimumScale, std::min(across, down)));
}

void Window::paintEvent(QPaintEvent* event) {
    if (!stage_) {
        View::paintEvent(event);
        return;
    }
    drawStageChanges();
    QPainter painter(this);
    const QTransform transform = screenTransform();
    const QRectF shown = transform.mapRect(bounds().toQRectF());
    // Beside a screen that does not fill the window: plain black, as around a device's screen.
    for (const QRect& r : event->region().subtracted(shown.toAlignedRect()))
        painter.fillRect(r, Qt::black);
    painter.drawImage(shown, stageImage_);
}

// The stage is drawn into an image at the window's own pixel density, so text and images come
// out sharp at any scale, and only its changed parts are drawn again.
void Window::drawStageChanges() {
    // At 1.5 on a display with a device pixel ratio of 2, this is 3, and a 320 x 480 screen gets a
    // 960 x 1440 image.
    const qreal ratio = scale_ * devicePixelRatioF();
    const QSize pixels(static_cast<int>(std::ceil(static_cast<qreal>(frame().width) * ratio)),
                       static_cast<int>(std::ceil(static_cast<qreal>(frame().height) * ratio)));
    // Two close ratios can round up to the same size, so the ratio is compared as well. A fresh
    // image holds nothing yet, so the whole stage counts as changed.
    if (stageImage_.size() != pixels || stageImageRatio_ != ratio) {
        stageImage_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        stageImage_.fill(Qt::black);
        stageImageRatio_ = ratio;
        stageChanged_ = stage_->rect();
    }
    stageChanged_ &= stage_->rect();
    if (stageChanged_.isEmpty()) return;
    // Emptied before drawing, so a change reported while the stage draws waits for the next paint
    // instead of being lost.
    const QRegion changed = std::exchange(stageChanged_, QRegion());
    for (const QRect& r : changed) stage_->renderForHost(stageImage_, ratio, r);
}

void Window::showEvent(QShowEvent* event) {
    View::showEvent(event);
    // The native window exists by now. Showing again does not install the filter twice: Qt moves
    // an installed filter to the front.
    if (QWindow* handle = windowHandle()) handle->installEventFilter(this);
    if (stage_) stage_->show();
}

void Window::hideEvent(QHideEvent* event) {
    View::hideEvent(event);
    if (stage_) stage_->hide();
}

bool Window::eventFilter(QObject* watched, QEvent* event) {
    // A true result ends the event here, so the window's own widgets do not handle it as well.
    if (stage_ && watched == windowHandle() && isPointerEvent(event->type())) {
        return forwardToStage(event);
    }
    return View::eventFilter(watched, event);
}

// Pointer input reaches the stage's own window, in points, so that Qt picks the view under the
// pointer and keeps a pressed view's moves and release, as it does for any window.
bool Window::forwardToStage(QEvent* event) {
    QWindow* target = stage_->windowHandle();
    if (target == nullptr) return false;
    const QTransform back = screenTransform().inverted();
    switch (event->type()) {
        case QEvent::Wheel: {
            const auto* wheel = static_cast<QWheelEvent*>(event);
            const QPointF at = back.map(wheel->position());
            QWheelEvent mapped(at, stage_->mapToGlobal(at), wheel->pixelDelta(),
                               wheel->angleDelta(), wheel->buttons(), wheel->modifiers(),
                               wheel->phase(), wheel->inverted(), wheel->source(),
                               wheel->pointingDevice());
            // The constructor takes no timestamp; without this the stage would see zero.
            mapped.setTimestamp(wheel->timestamp());
            QCoreApplication::sendEvent(target, &mapped);
            return true;
        }
        case QEvent::Enter: {
            const auto* enter = static_cast<QEnterEvent*>(event);
            const QPointF at = back.map(enter->position());
            QEnterEvent mapped(at, at, stage_->mapToGlobal(at), enter->pointingDevice());
            QCoreApplication::sendEvent(target, &mapped);
            return true;
        }
        case QEvent::Leave: {
            QEvent mapped(QEvent::Leave);
            QCoreApplication::sendEvent(target, &mapped);
            return true;
        }
        default: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const QPointF at = back.map(mouse->position());
            QMouseEvent mapped(mouse->type(), at, at, stage_->mapToGlobal(at), mouse->button(),
                               mouse->buttons(), mouse->modifiers(), mouse->pointingDevice());
            mapped.setTimestamp(mouse->timestamp());
            QCoreApplication::sendEvent(target, &mapped);
            return true;
        }
    }
}

}  // namespace platform
