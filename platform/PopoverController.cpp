/*
 * Shows a view controller's view in a framed panel with an arrow, over a window-sized overlay that
 * turns an outside click or Escape into a dismissal. Presenting builds the overlay and panel once,
 * records the anchor in window coordinates and calls layout(), which picks a side, places the
 * panel and fits the content inside it. The panel measures and paints itself from the direction
 * and tip that layout() passes. Dismissal is final: it hides the overlay and schedules the
 * controller's own deletion, which frees the widgets.
 */
#include "platform/PopoverController.h"

#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>
#include <algorithm>
#include <array>

#include "platform/View.h"
#include "platform/ViewController.h"

namespace platform {

namespace {

const QColor panelColor(0x24, 0x31, 0x42);
const QColor panelEdge(0x10, 0x17, 0x20);
constexpr float cornerRadius = 8.0f;

// Covers the window while a popover is shown: a tap on it (outside the panel) closes the popover
// and goes no further.
class PopoverOverlay : public QWidget {
public:
    PopoverOverlay(QWidget* window, PopoverController* popover)
        : QWidget(window), popover_(popover) {
        setGeometry(window->rect());
        setFocusPolicy(Qt::StrongFocus);
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
        // This context fires only while focus is on the overlay or inside it, which is why
        // presenting moves the focus here.
        escape->setContext(Qt::WidgetWithChildrenShortcut);
        connect(escape, &QShortcut::activated, this, [this] { close(); });
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        event->accept();
        pressed_ = true;
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        event->accept();
        // Closes only for a press that also began on the overlay, and once the last button is up.
        if (pressed_ && event->buttons() == Qt::NoButton) close();
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override { event->accept(); }

private:
    void close() {
        if (popover_) popover_->dismissPopoverAnimated(true);
    }

    // Turns null when the controller is destroyed, which makes close() do nothing.
    QPointer<PopoverController> popover_;
    bool pressed_ = false;
};

}  // namespace

// The popover's frame: a rounded panel with an arrow on one side, the content inside its border.
class PopoverPanel : public View {
public:
    using View::View;

    void setArrow(PopoverArrowDirection direction, float tip) {
        direction_ = direction;
        tip_ = tip;
        update();
    }
    // The panel without its arrow, in its own coordinates. The arrow takes a strip from the side
    // it points to; with an unknown direction the body is the full bounds.
    Rect body() const {
        const Rect b = bounds();
        const float a = PopoverController::arrowLength;
        switch (direction_) {
            case PopoverArrowDirectionUp:
                return {0, a, b.width, b.height - a};
            case PopoverArrowDirectionDown:
                return {0, 0, b.width, b.height - a};
            case PopoverArrowDirectionLeft:
                return {a, 0, b.width - a, b.height};
            case PopoverArrowDirectionRight:
                return {0, 0, b.width - a, b.height};
            default:
                return b;
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The half-pixel inset keeps the one-pixel outline, which is centred on the path, inside
        // the widget.
        path.addRoundedRect(body().toQRectF().adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius,
                            cornerRadius);
        path.addPolygon(arrowPolygon());
        // Body and arrow overlap slightly. Winding fill keeps the overlap solid, and simplified()
        // merges both shapes so that no edge is drawn across the arrow's base.
        path.setFillRule(Qt::WindingFill);
        painter.setPen(QPen(panelEdge, 1.0));
        painter.setBrush(panelColor);
        painter.drawPath(path.simplified());
    }

private:
    // The base reaches one unit into the body to leave no gap, and the corners run clockwise on
    // screen in each case.
    QPolygonF arrowPolygon() const {
        const Rect b = bounds();
        const float a = PopoverController::arrowLength;
        const float half = PopoverController::arrowBase / 2.0f;
        const qreal t = tip_;
        switch (direction_) {
            case PopoverArrowDirectionUp:
                return QPolygonF(
                    {QPointF(t, 0), QPointF(t + half, a + 1), QPointF(t - half, a + 1)});
            case PopoverArrowDirectionDown:
                return QPolygonF({QPointF(t, b.height), QPointF(t - half, b.height - a - 1),
                                  QPointF(t + half, b.height - a - 1)});
            case PopoverArrowDirectionLeft:
                return QPolygonF(
                    {QPointF(0, t), QPointF(a + 1, t - half), QPointF(a + 1, t + half)});
            case PopoverArrowDirectionRight:
                return QPolygonF({QPointF(b.width, t), QPointF(b.width - a - 1, t + half),
                                  QPointF(b.width - a - 1, t - half)});
            default:
                return {};
        }
    }

    PopoverArrowDirection direction_ = PopoverArrowDirectionUnknown;
    float tip_ = 0.0f;  // along the arrow's side, in the panel's coordinates
};

PopoverController::PopoverController(std::unique_ptr<ViewController> content, QObject* parent)
    : QObject(parent), content_(std::move(content)) {
    if (content_) content_->setPopoverController(this);
}

PopoverController::~PopoverController() {
    // The panel (with the content's view) goes before the controller that drives the content.
    delete overlay_.data();
    // The link back is cleared first, so the content is not torn down while still pointing at a
    // dying controller.
    if (content_) content_->setPopoverController(nullptr);
    content_.reset();
}

void PopoverController::setPopoverContentSize(Size size, bool /*animated*/) {
    contentSize_ = size;
    if (isPopoverVisible()) layout();
}

// False from the start of a dismissal, even though the overlay exists until the deferred deletion
// runs.
bool PopoverController::isPopoverVisible() const {
    return !overlay_.isNull() && !dismissed_;
}

View* PopoverController::panel() const {
    return overlay_.isNull() ? nullptr : panel_;
}

// Calling this again while shown only moves the popover to the new anchor; the content's appear
// calls are not repeated. After a dismissal it does nothing.
void PopoverController::presentPopoverFromRect(const Rect& rect, View* view,
                                               unsigned arrowDirections, bool /*animated*/) {
    if (view == nullptr || !content_ || dismissed_) return;
    QWidget* window = view->window();
    const Point origin = view->convertPointToView(rect.origin(), nullptr);
    anchor_ = {origin.x, origin.y, rect.width, rect.height};
    // Stray bits are dropped, and a mask left empty means any direction, since layout() needs at
    // least one side to choose from.
    allowedArrows_ = (arrowDirections & PopoverArrowDirectionAny) != 0
                         ? arrowDirections & PopoverArrowDirectionAny
                         : static_cast<unsigned>(PopoverArrowDirectionAny);

    const bool appearing = overlay_.isNull();
    if (appearing) {
        auto* overlay = new PopoverOverlay(window, this);
        overlay_ = overlay;
        panel_ = new PopoverPanel({}, overlay);
        View* contentView = content_->view();
        panel_->addSubview(contentView);
        content_->viewWillAppear(false);
    }
    layout();
    overlay_->raise();
    overlay_->show();
    overlay_->setFocus(Qt::PopupFocusReason);
    if (appearing) content_->viewDidAppear(false);
}

void PopoverController::layout() {
    const QRect area = overlay_->rect();
    const auto W = static_cast<float>(area.width());
    const auto H = static_cast<float>(area.height());
    const float m = windowMargin;
    const float chromeW = contentSize_.width + 2 * border;
    const float chromeH = contentSize_.height + 2 * border;
    const Rect& r = anchor_;

    // Room left for the panel and its arrow on each side of the anchor, minus what it needs.
    struct Side {
        PopoverArrowDirection arrow;
        float spare;
    };
    // An arrow pointing up means the panel sits below the anchor, and so on. With 300 units free
    // below and 260 needed, the spare is 40; a negative value is the shortfall.
    const std::array<Side, 4> sides{{
        {PopoverArrowDirectionUp, (H - m - (r.y + r.height)) - (arrowLength + chromeH)},
        {PopoverArrowDirectionDown, (r.y - m) - (arrowLength + chromeH)},
        {PopoverArrowDirectionLeft, (W - m - (r.x + r.width)) - (arrowLength + chromeW)},
        {PopoverArrowDirectionRight, (r.x - m) - (arrowLength + chromeW)},
    }};
    const Side* chosen = nullptr;
    // Array order is the preference: the first allowed side that fits wins. If none fits, the
    // smallest shortfall does: with -30 below and -10 above, the panel goes above.
    for (const Side& side : sides) {
        if ((allowedArrows_ & side.arrow) == 0) continue;
        if (side.spare >= 0.0f) {
            chosen = &side;
            break;
        }
        if (chosen == nullptr || side.spare > chosen->spare) chosen = &side;
    }
    arrow_ = chosen->arrow;

    const bool vertical = arrow_ == PopoverArrowDirectionUp || arrow_ == PopoverArrowDirectionDown;
    // Kept inside the window: where the content does not fit, it gets what room there is.
    const float maxW = std::max(0.0f, W - 2 * m - (vertical ? 0.0f : arrowLength));
    // The arrow uses up length only along the axis it points in.
    const float maxH = std::max(0.0f, H - 2 * m - (vertical ? arrowLength : 0.0f));
    float panelW = std::min(chromeW, maxW);
    float panelH = std::min(chromeH, maxH);
    // Also limits the panel to the gap between anchor and window margin, so a poor fit shrinks it
    // rather than covering the anchor: 260 wanted with 230 free gives 230.
    if (vertical) {
        const float spaceBelow = H - m - (r.y + r.height) - arrowLength;
        const float spaceAbove = r.y - m - arrowLength;
        panelH = std::min(
            panelH, std::max(0.0f, arrow_ == PopoverArrowDirectionUp ? spaceBelow : spaceAbove));
    } else {
        const float spaceRight = W - m - (r.x + r.width) - arrowLength;
        const float spaceLeft = r.x - m - arrowLength;
        panelW = std::min(
            panelW, std::max(0.0f, arrow_ == PopoverArrowDirectionLeft ? spaceRight : spaceLeft));
    }
    const float cx = r.x + r.width / 2.0f;
    const float cy = r.y + r.height / 2.0f;
    // Centres the panel on the anchor, then pushes it inside the margins: centre 20, length 100,
    // limit 320 and margin 10 give -30, raised to 10. The inner max keeps the upper bound from
    // falling below the lower one, which std::clamp requires.
    const auto clampAlong = [](float centre, float length, float limit, float margin) {
        return std::clamp(centre - length / 2.0f, margin,
                          std::max(margin, limit - margin - length));
    };

    Rect frame;
    float tip = 0.0f;
    // Keeps the arrow's whole base clear of the rounded corners. On a panel too short for that,
    // the tip stays at this inset.
    const float tipInset = cornerRadius + arrowBase / 2.0f;
    switch (arrow_) {
        case PopoverArrowDirectionUp:
        case PopoverArrowDirectionDown: {
            const float x = clampAlong(cx, panelW, W, m);
            const float y =
                arrow_ == PopoverArrowDirectionUp ? r.y + r.height : r.y - arrowLength - panelH;
            // The frame includes the arrow, so its tip touches the anchor's edge while the body
            // stays arrowLength away.
            frame = {x, y, panelW, panelH + arrowLength};
            // Subtracting x turns the anchor's centre into panel coordinates, so the arrow still
            // aims at the anchor after the panel was pushed sideways.
            tip = std::clamp(cx - x, tipInset, std::max(tipInset, panelW - tipInset));
            break;
        }
        default: {
            const float y = clampAlong(cy, panelH, H, m);
            const float x =
                arrow_ == PopoverArrowDirectionLeft ? r.x + r.width : r.x - arrowLength - panelW;
            frame = {x, y, panelW + arrowLength, panelH};
            tip = std::clamp(cy - y, tipInset, std::max(tipInset, panelH - tipInset));
            break;
        }
    }
    panel_->setFrame(frame);
    panel_->setArrow(arrow_, tip);
    // Read only after the frame and arrow are set, because body() is computed from both.
    const Rect body = panel_->body();
    content_->view()->setFrame(
        {body.x + border, body.y + border, body.width - 2 * border, body.height - 2 * border});
}

void PopoverController::dismissPopoverAnimated(bool /*animated*/) {
    if (dismissed_ || overlay_.isNull()) return;
    // Set before the content is told, so a dismissal requested from its callbacks returns at once.
    dismissed_ = true;
    content_->viewWillDisappear(false);
    overlay_->hide();
    content_->viewDidDisappear(false);
    // Closing may start inside one of the content's own event handlers: free everything once
    // that handler has returned.
    deleteLater();
}

}  // namespace platform
