#include "platform/PickerView.h"

#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/Animator.h"
#include "platform/PaintBands.h"

namespace platform {

namespace {

constexpr float bandHeight = PickerView::rowHeight;
constexpr int wheelStep = 120;  // one notch of a mouse wheel, in eighths of a degree
constexpr qreal textMargin = 8.0;
constexpr float clickSlop = 4.0f;     // points a press may wander and still be a click
constexpr float flickSpeed = 150.0f;  // points a second from which a release coasts
constexpr double settleDuration = 0.2;
constexpr double turnDurationPerRow = 0.06;  // a click on a far row turns a little longer
constexpr double longestTurn = 0.4;
// Rows fade out over this many points before they reach the wheel's top or bottom edge, so
// that none is ever drawn cut off.
constexpr qreal edgeFade = PickerView::rowHeight / 2.0;

Point touchLocation(const TouchSet& touches, const View* view) {
    const Touch* touch = touches.anyObject();
    return touch ? touch->locationInView(view) : Point{};
}

double now() {
    return Animator::shared().now();
}

}  // namespace

PickerView::PickerView(const Rect& frame, QWidget* parent) : View(frame, parent) {
    setBackgroundColor(Color::whiteColor());
}

void PickerView::setDataSource(PickerViewDataSource* dataSource) {
    dataSource_ = dataSource;
    loaded_ = false;
    update();
}

void PickerView::setDelegate(PickerViewDelegate* delegate) {
    delegate_ = delegate;
    loaded_ = false;
    update();
}

void PickerView::ensureLoaded() {
    if (!loaded_) reloadAllComponents();
}

// Called at pointer rate by the app: gathers the titles and repaints only the rows whose title
// changed, unless the rows themselves moved.
void PickerView::reloadAllComponents() {
    loaded_ = true;
    const int count =
        dataSource_ ? std::max(0, dataSource_->numberOfComponentsInPickerView(this)) : 0;
    bool redrawAll = count != numberOfComponents();
    std::vector<std::pair<int, int>> changedRows;
    components_.resize(static_cast<std::size_t>(count));
    for (int c = 0; c < count; ++c) {
        Component& component = components_[static_cast<std::size_t>(c)];
        const int rows = std::max(0, dataSource_->pickerViewNumberOfRowsInComponent(this, c));
        if (rows != static_cast<int>(component.rows.size())) redrawAll = true;
        component.rows.resize(static_cast<std::size_t>(rows));
        for (int row = 0; row < rows; ++row) {
            Row& r = component.rows[static_cast<std::size_t>(row)];
            QString title = delegate_ ? delegate_->pickerViewTitleForRow(this, row, c) : QString();
            if (title == r.title) continue;
            r.title = std::move(title);
            r.text.reset();
            changedRows.emplace_back(c, row);
        }
        component.selected = std::clamp(component.selected, 0, std::max(0, rows - 1));
        const float before = component.offset;
        if (draggedComponent_ == c || component.glide) {
            // A wheel being spun keeps its place; one gliding past the new end settles again.
            component.offset = std::clamp(component.offset, 0.0f, maximumOffset(c));
            if (component.glide && component.glide->target() > maximumOffset(c)) {
                component.glide.reset();
                settleNearest(c);
            }
        } else {
            // A resting one stays on its (clamped) row.
            component.offset = static_cast<float>(component.selected) * rowHeight;
        }
        if (component.offset != before) redrawAll = true;
    }
    if (draggedComponent_ >= count) draggedComponent_ = -1;
    if (painting_) return;  // loading for the paint under way, which draws it all
    if (redrawAll) {
        update();
        return;
    }
    for (const auto& [component, row] : changedRows) updateRow(component, row);
}

int PickerView::numberOfRowsInComponent(int component) const {
    if (component < 0 || component >= numberOfComponents()) return 0;
    return static_cast<int>(components_[static_cast<std::size_t>(component)].rows.size());
}

QString PickerView::titleForRow(int row, int component) const {
    if (row < 0 || row >= numberOfRowsInComponent(component)) return {};
    return components_[static_cast<std::size_t>(component)]
        .rows[static_cast<std::size_t>(row)]
        .title;
}

int PickerView::selectedRowInComponent(int component) const {
    if (numberOfRowsInComponent(component) == 0) return -1;
    return components_[static_cast<std::size_t>(component)].selected;
}

void PickerView::selectRow(int row, int component, bool animated) {
    ensureLoaded();
    const int rows = numberOfRowsInComponent(component);
    if (rows == 0) return;
    Component& c = components_[static_cast<std::size_t>(component)];
    c.selected = std::clamp(row, 0, rows - 1);
    const float target = static_cast<float>(c.selected) * rowHeight;
    if (animated && isVisible() && draggedComponent_ != component) {
        glideTo(component, WheelGlide::settle(now(), c.offset, target, settleDuration), false);
        return;
    }
    c.glide.reset();
    c.offset = target;
    update();
}

float PickerView::scrollOffset(int component) const {
    if (component < 0 || component >= numberOfComponents()) return 0.0f;
    return components_[static_cast<std::size_t>(component)].offset;
}

int PickerView::componentAt(float x) const {
    const int count = numberOfComponents();
    const float width = frame().width;
    if (count == 0 || !(width > 0.0f) || x < 0.0f || x >= width) return -1;
    return std::clamp(static_cast<int>(x * static_cast<float>(count) / width), 0, count - 1);
}

QRectF PickerView::columnRect(int component) const {
    const qreal width = frame().width;
    const int count = std::max(1, numberOfComponents());
    return {width * component / count, 0.0, width / count, qreal(frame().height)};
}

float PickerView::maximumOffset(int component) const {
    return static_cast<float>(std::max(0, numberOfRowsInComponent(component) - 1)) * rowHeight;
}

int PickerView::nearestRow(int component, float offset) const {
    const int rows = numberOfRowsInComponent(component);
    return std::clamp(static_cast<int>(std::lround(offset / rowHeight)), 0, std::max(0, rows - 1));
}

// The row drawn at height `y`, undoing the wheel's curvature; -1 where no row shows.
int PickerView::rowAtHeight(int component, float y) const {
    const Component& c = components_[static_cast<std::size_t>(component)];
    const QRectF column = columnRect(component);
    const qreal radius = column.height() / 2.0;
    const qreal fromCentre = (y - column.top() - radius) / radius;
    if (radius <= 0.0 || std::abs(fromCentre) >= 1.0) return -1;
    const qreal arc = std::asin(fromCentre) * radius;
    const auto row = static_cast<int>(std::lround((c.offset + arc) / qreal(rowHeight)));
    if (row < 0 || row >= numberOfRowsInComponent(component)) return -1;
    return placement(c, row, column).visible ? row : -1;
}

void PickerView::glideTo(int component, WheelGlide glide, bool report) {
    Component& c = components_[static_cast<std::size_t>(component)];
    c.glide = glide;
    c.reportGlide = report;
    Animator::shared().startMotion(this, [this](double time) { return stepGlides(time); });
}

void PickerView::settleNearest(int component) {
    const Component& c = components_[static_cast<std::size_t>(component)];
    settleOnRow(component, nearestRow(component, c.offset));
}

void PickerView::settleOnRow(int component, int row) {
    Component& c = components_[static_cast<std::size_t>(component)];
    const float target = static_cast<float>(row) * rowHeight;
    if (c.offset == target) {
        c.glide.reset();
        c.reportGlide = true;
        finishGlide(component);
        return;
    }
    glideTo(component, WheelGlide::settle(now(), c.offset, target, settleDuration), true);
}

// Lets go of the dragged wheel: a fast one coasts on and slows down onto a row, a slow one
// settles on the nearest.
void PickerView::release(float velocity) {
    const int component = draggedComponent_;
    draggedComponent_ = -1;
    Component& c = components_[static_cast<std::size_t>(component)];
    if (std::abs(velocity) < flickSpeed) {
        settleNearest(component);
        return;
    }
    const int row = nearestRow(component, c.offset + WheelGlide::coastDistance(velocity));
    const float target = static_cast<float>(row) * rowHeight;
    glideTo(component, WheelGlide::fling(now(), c.offset, target, velocity), true);
}

bool PickerView::stepGlides(double time) {
    bool moving = false;
    for (int c = 0; c < numberOfComponents(); ++c) {
        Component& component = components_[static_cast<std::size_t>(c)];
        if (!component.glide) continue;
        if (component.glide->finishedAt(time)) {
            finishGlide(c);
        } else {
            component.offset = component.glide->offsetAt(time);
            moving = true;
        }
        update();
    }
    return moving;
}

void PickerView::finishGlide(int component) {
    Component& c = components_[static_cast<std::size_t>(component)];
    if (c.glide) c.offset = c.glide->target();
    c.glide.reset();
    const int row = nearestRow(component, c.offset);
    c.offset = static_cast<float>(row) * rowHeight;
    update();
    const bool report = c.reportGlide;
    c.reportGlide = false;
    if (row == c.selected) return;
    c.selected = row;
    if (report && delegate_) delegate_->pickerViewDidSelectRow(this, row, component);
}

void PickerView::touchesBegan(const TouchSet& touches, const Event*) {
    ensureLoaded();
    const Point location = touchLocation(touches, this);
    const int component = componentAt(location.x);
    draggedComponent_ = numberOfRowsInComponent(component) > 0 ? component : -1;
    if (draggedComponent_ < 0) return;
    Component& c = components_[static_cast<std::size_t>(component)];
    // A press catches a moving wheel where it is now; one all but at rest just lands first.
    if (c.glide) c.offset = c.glide->offsetAt(now());
    caughtGlide_ = c.glide && std::abs(c.glide->target() - c.offset) >= 1.0f;
    if (c.glide && !caughtGlide_) finishGlide(component);
    c.glide.reset();
    c.reportGlide = false;
    dragStartY_ = location.y;
    dragStartOffset_ = c.offset;
    dragMoved_ = false;
    velocity_.reset();
    velocity_.add(now(), c.offset);
}

void PickerView::touchesMoved(const TouchSet& touches, const Event*) {
    if (draggedComponent_ < 0) return;
    // The wheel follows the finger: moving down brings the rows above into the band.
    Component& c = components_[static_cast<std::size_t>(draggedComponent_)];
    const float dy = touchLocation(touches, this).y - dragStartY_;
    if (std::abs(dy) > clickSlop) dragMoved_ = true;
    if (!dragMoved_) return;
    c.offset = std::clamp(dragStartOffset_ - dy, 0.0f, maximumOffset(draggedComponent_));
    velocity_.add(now(), c.offset);
    update();
}

void PickerView::touchesEnded(const TouchSet& touches, const Event* event) {
    if (draggedComponent_ < 0) return;
    touchesMoved(touches, event);
    const int component = draggedComponent_;
    if (dragMoved_ || caughtGlide_) {
        release(velocity_.at(now()));
        return;
    }
    // A click: the row under it turns into the band.
    draggedComponent_ = -1;
    Component& c = components_[static_cast<std::size_t>(component)];
    const int row = rowAtHeight(component, touchLocation(touches, this).y);
    if (row < 0 || row == nearestRow(component, c.offset)) {
        settleNearest(component);
        return;
    }
    const float target = static_cast<float>(row) * rowHeight;
    const double rowsAway = std::abs(static_cast<double>(target - c.offset)) / rowHeight;
    const double duration = std::min(longestTurn, settleDuration + turnDurationPerRow * rowsAway);
    glideTo(component, WheelGlide::settle(now(), c.offset, target, duration), true);
}

void PickerView::touchesCancelled(const TouchSet&, const Event*) {
    if (draggedComponent_ < 0) return;
    const int component = draggedComponent_;
    draggedComponent_ = -1;
    settleNearest(component);
}

void PickerView::wheelEvent(QWheelEvent* event) {
    ensureLoaded();
    event->accept();
    const int component = componentAt(static_cast<float>(event->position().x()));
    if (numberOfRowsInComponent(component) == 0 || draggedComponent_ >= 0) return;
    wheelRemainder_ += event->angleDelta().y();
    const int steps = wheelRemainder_ / wheelStep;  // truncates toward zero
    wheelRemainder_ -= steps * wheelStep;
    if (steps == 0) return;
    // Turning the wheel away from the user (positive) goes up the list, counting from the row
    // that a turn still under way is heading for.
    const Component& c = components_[static_cast<std::size_t>(component)];
    const int from = c.glide ? nearestRow(component, c.glide->target()) : c.selected;
    settleOnRow(component, std::clamp(from - steps, 0, numberOfRowsInComponent(component) - 1));
}

void PickerView::resizeEvent(QResizeEvent* event) {
    View::resizeEvent(event);
    forgetRowTexts();  // elided to the old width
}

void PickerView::changeEvent(QEvent* event) {
    View::changeEvent(event);
    if (event->type() == QEvent::FontChange) forgetRowTexts();
}

void PickerView::forgetRowTexts() {
    for (Component& component : components_)
        for (Row& row : component.rows) row.text.reset();
}

void PickerView::updateRow(int component, int row) {
    const Component& c = components_[static_cast<std::size_t>(component)];
    const QRectF column = columnRect(component);
    const RowPlacement at = placement(c, row, column);
    if (!at.visible) return;
    const qreal half = rowHeight / 2.0 * at.scale;
    update(QRectF(column.left(), at.centreY - half, column.width(), 2.0 * half)
               .toAlignedRect()
               .adjusted(-1, -2, 1, 2));
}

// Lays the row's title out as a centred one-line text box would, once: elided to the column,
// shaped, and placed where the box puts it.
const PickerView::Row::Text& PickerView::rowText(const Row& row, qreal width,
                                                 const QFont& font) const {
    if (row.text) return *row.text;
    const QFontMetricsF metrics(font, this);
    auto text = std::make_unique<Row::Text>();
    QTextLayout& layout = text->layout;
    const auto layOut = [&](const QString& line) {
        layout.setText(line);
        layout.setFont(QFont(font, this));
        layout.setCacheEnabled(true);
        QTextOption option;
        option.setWrapMode(QTextOption::ManualWrap);
        option.setTextDirection(layoutDirection());
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine created = layout.createLine();
        if (created.isValid()) {
            created.setLineWidth(0x01000000);  // unbounded: one line, never wrapped
            created.setPosition(QPointF(0.0, std::ceil(metrics.leading())));
        }
        layout.endLayout();
        return created;
    };
    QTextLine line = layOut(row.title);
    // Most titles fit; only those that do not are elided and laid out again.
    if (line.isValid() && line.naturalTextWidth() > width)
        line = layOut(metrics.elidedText(row.title, Qt::ElideRight, width));
    if (line.isValid()) {
        const qreal height = line.y() + line.ascent() + line.descent();
        text->origin = QPointF(-line.horizontalAdvance() / 2.0, -height / 2.0);
    }
    row.text = std::move(text);
    return *row.text;
}

void PickerView::paintEvent(QPaintEvent* event) {
    painting_ = true;
    ensureLoaded();
    painting_ = false;
    View::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const qreal width = frame().width;
    const qreal height = frame().height;
    const qreal centreY = height / 2.0;

    const int count = numberOfComponents();
    for (int c = 0; c < count; ++c) {
        const QRectF column = columnRect(c);
        if (!column.intersects(event->rect())) continue;
        paintComponent(painter, components_[static_cast<std::size_t>(c)], column);
    }

    // The selection band across the middle.
    const QRectF band(0.0, centreY - bandHeight / 2.0, width, bandHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(120, 140, 200, 40));
    painter.drawRect(band);
    painter.setPen(QPen(QColor(140, 150, 175), 1.0));
    painter.drawLine(band.topLeft(), band.topRight());
    painter.drawLine(band.bottomLeft(), band.bottomRight());

    // Shade towards the top and bottom, where the wheel turns away.
    QLinearGradient shade(0.0, 0.0, 0.0, height);
    shade.setColorAt(0.0, QColor(0, 0, 0, 70));
    shade.setColorAt(0.3, QColor(0, 0, 0, 0));
    shade.setColorAt(0.7, QColor(0, 0, 0, 0));
    shade.setColorAt(1.0, QColor(0, 0, 0, 70));
    painter.setPen(Qt::NoPen);
    painter.setBrush(shade);
    paintInBands(painter, event->rect(),
                 [&] { painter.drawRect(QRectF(0.0, 0.0, width, height)); });
}

// The rows lie on a cylinder whose radius is half the view's height: a row's angle from the
// centre sets where it shows (radius * sin), how tall (cos) and how faint. Near the top and
// bottom edges it fades out completely before any of it would be cut off.
PickerView::RowPlacement PickerView::placement(const Component& component, int row,
                                               const QRectF& column) const {
    const qreal radius = column.height() / 2.0;
    const qreal arc = row * qreal(rowHeight) - component.offset;
    const qreal angle = arc / radius;
    if (radius <= 0.0 || std::abs(angle) >= std::numbers::pi / 2.0) return {};
    RowPlacement at;
    at.scale = std::cos(angle);
    at.centreY = column.top() + radius + radius * std::sin(angle);
    const qreal half = rowHeight / 2.0 * at.scale;
    const qreal room =
        std::min(at.centreY - half - column.top(), column.bottom() - (at.centreY + half));
    const qreal fade = std::clamp(room / edgeFade, 0.0, 1.0);
    at.opacity = (0.25 + 0.75 * at.scale * at.scale) * fade;
    at.visible = fade > 0.0;
    return at;
}

void PickerView::paintComponent(QPainter& painter, const Component& component,
                                const QRectF& column) const {
    const int rows = static_cast<int>(component.rows.size());
    const qreal radius = column.height() / 2.0;
    if (rows == 0 || radius <= 0.0) return;
    const qreal reach = radius * std::numbers::pi / 2.0;  // arc length from the centre to the edge
    const int first =
        std::max(0, static_cast<int>(std::floor((component.offset - reach) / rowHeight)));
    const int last =
        std::min(rows - 1, static_cast<int>(std::ceil((component.offset + reach) / rowHeight)));

    const QRectF exposed = painter.clipBoundingRect();
    const qreal textWidth = std::max(0.0, column.width() - 2.0 * textMargin);
    for (int row = first; row <= last; ++row) {
        const RowPlacement at = placement(component, row, column);
        if (!at.visible) continue;
        const qreal half = rowHeight / 2.0 * at.scale;
        const QRectF drawn(column.left(), at.centreY - half - 1.0, column.width(),
                           2.0 * half + 2.0);
        if (!exposed.isEmpty() && !exposed.intersects(drawn)) continue;  // clipped away anyway
        const Row::Text& text =
            rowText(component.rows[static_cast<std::size_t>(row)], textWidth, painter.font());
        painter.save();
        painter.translate(column.center().x(), at.centreY);
        painter.scale(1.0, at.scale);
        painter.setOpacity(at.opacity);
        painter.setPen(Qt::black);
        text.layout.draw(&painter, text.origin);
        painter.restore();
    }
}

}  // namespace platform
