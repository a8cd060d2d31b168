#include "platform/PickerView.h"

#include <QLinearGradient>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

namespace {

constexpr float bandHeight = PickerView::rowHeight;
constexpr int wheelStep = 120;  // one notch of a mouse wheel, in eighths of a degree
constexpr qreal textMargin = 8.0;

Point touchLocation(const TouchSet& touches, const View* view) {
    const Touch* touch = touches.anyObject();
    return touch ? touch->locationInView(view) : Point{};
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

// Called at pointer rate by the app: only gathers the titles and asks for a repaint.
void PickerView::reloadAllComponents() {
    loaded_ = true;
    const int count =
        dataSource_ ? std::max(0, dataSource_->numberOfComponentsInPickerView(this)) : 0;
    components_.resize(static_cast<std::size_t>(count));
    for (int c = 0; c < count; ++c) {
        Component& component = components_[static_cast<std::size_t>(c)];
        const int rows = std::max(0, dataSource_->pickerViewNumberOfRowsInComponent(this, c));
        component.titles.resize(static_cast<std::size_t>(rows));
        for (int row = 0; row < rows; ++row)
            component.titles[static_cast<std::size_t>(row)] =
                delegate_ ? delegate_->pickerViewTitleForRow(this, row, c) : QString();
        component.selected = std::clamp(component.selected, 0, std::max(0, rows - 1));
        // A wheel being spun keeps its place; a resting one stays on its (clamped) row.
        component.offset = draggedComponent_ == c
                               ? std::clamp(component.offset, 0.0f, maximumOffset(c))
                               : static_cast<float>(component.selected) * rowHeight;
    }
    if (draggedComponent_ >= count) draggedComponent_ = -1;
    update();
}

int PickerView::numberOfRowsInComponent(int component) const {
    if (component < 0 || component >= numberOfComponents()) return 0;
    return static_cast<int>(components_[static_cast<std::size_t>(component)].titles.size());
}

QString PickerView::titleForRow(int row, int component) const {
    if (row < 0 || row >= numberOfRowsInComponent(component)) return {};
    return components_[static_cast<std::size_t>(component)].titles[static_cast<std::size_t>(row)];
}

int PickerView::selectedRowInComponent(int component) const {
    if (numberOfRowsInComponent(component) == 0) return -1;
    return components_[static_cast<std::size_t>(component)].selected;
}

void PickerView::selectRow(int row, int component, bool) {
    ensureLoaded();
    const int rows = numberOfRowsInComponent(component);
    if (rows == 0) return;
    Component& c = components_[static_cast<std::size_t>(component)];
    c.selected = std::clamp(row, 0, rows - 1);
    c.offset = static_cast<float>(c.selected) * rowHeight;
    update();
}

int PickerView::componentAt(float x) const {
    const int count = numberOfComponents();
    const float width = frame().width;
    if (count == 0 || !(width > 0.0f) || x < 0.0f || x >= width) return -1;
    return std::clamp(static_cast<int>(x * static_cast<float>(count) / width), 0, count - 1);
}

float PickerView::maximumOffset(int component) const {
    return static_cast<float>(std::max(0, numberOfRowsInComponent(component) - 1)) * rowHeight;
}

void PickerView::settle(int component) {
    const int rows = numberOfRowsInComponent(component);
    if (rows == 0) return;
    Component& c = components_[static_cast<std::size_t>(component)];
    const int row = std::clamp(static_cast<int>(std::lround(c.offset / rowHeight)), 0, rows - 1);
    c.offset = static_cast<float>(row) * rowHeight;
    update();
    if (row == c.selected) return;
    c.selected = row;
    if (delegate_) delegate_->pickerViewDidSelectRow(this, row, component);
}

void PickerView::touchesBegan(const TouchSet& touches, const Event*) {
    ensureLoaded();
    const Point location = touchLocation(touches, this);
    const int component = componentAt(location.x);
    draggedComponent_ = numberOfRowsInComponent(component) > 0 ? component : -1;
    if (draggedComponent_ < 0) return;
    dragStartY_ = location.y;
    dragStartOffset_ = components_[static_cast<std::size_t>(component)].offset;
}

void PickerView::touchesMoved(const TouchSet& touches, const Event*) {
    if (draggedComponent_ < 0) return;
    // The wheel follows the finger: moving down brings the rows above into the band.
    Component& c = components_[static_cast<std::size_t>(draggedComponent_)];
    const float dy = touchLocation(touches, this).y - dragStartY_;
    c.offset = std::clamp(dragStartOffset_ - dy, 0.0f, maximumOffset(draggedComponent_));
    update();
}

void PickerView::touchesEnded(const TouchSet& touches, const Event* event) {
    if (draggedComponent_ < 0) return;
    touchesMoved(touches, event);
    const int component = draggedComponent_;
    draggedComponent_ = -1;
    settle(component);
}

void PickerView::touchesCancelled(const TouchSet&, const Event*) {
    if (draggedComponent_ < 0) return;
    const int component = draggedComponent_;
    draggedComponent_ = -1;
    settle(component);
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
    // Turning the wheel away from the user (positive) goes up the list.
    Component& c = components_[static_cast<std::size_t>(component)];
    const int row = std::clamp(c.selected - steps, 0, numberOfRowsInComponent(component) - 1);
    c.offset = static_cast<float>(row) * rowHeight;
    settle(component);
}

void PickerView::paintEvent(QPaintEvent* event) {
    ensureLoaded();
    View::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const qreal width = frame().width;
    const qreal height = frame().height;
    const qreal centreY = height / 2.0;

    const int count = numberOfComponents();
    for (int c = 0; c < count; ++c) {
        const QRectF column(width * c / count, 0.0, width / count, height);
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
    painter.drawRect(QRectF(0.0, 0.0, width, height));
}

// The rows lie on a cylinder whose radius is half the view's height: a row's angle from the
// centre sets where it shows (radius * sin), how tall (cos) and how faint.
void PickerView::paintComponent(QPainter& painter, const Component& component,
                                const QRectF& column) const {
    const int rows = static_cast<int>(component.titles.size());
    const qreal radius = column.height() / 2.0;
    if (rows == 0 || radius <= 0.0) return;
    const qreal halfTurn = std::numbers::pi / 2.0;
    const qreal reach = radius * halfTurn;  // arc length from the centre to the edge
    const int first =
        std::max(0, static_cast<int>(std::floor((component.offset - reach) / rowHeight)));
    const int last =
        std::min(rows - 1, static_cast<int>(std::ceil((component.offset + reach) / rowHeight)));

    const QFontMetricsF metrics(painter.font());
    const qreal textWidth = std::max(0.0, column.width() - 2.0 * textMargin);
    for (int row = first; row <= last; ++row) {
        const qreal arc = row * qreal(rowHeight) - component.offset;
        const qreal angle = arc / radius;
        if (std::abs(angle) >= halfTurn) continue;
        const qreal scale = std::cos(angle);
        const QString title = metrics.elidedText(component.titles[static_cast<std::size_t>(row)],
                                                 Qt::ElideRight, textWidth);
        painter.save();
        painter.translate(column.center().x(), column.top() + radius + radius * std::sin(angle));
        painter.scale(1.0, scale);
        painter.setOpacity(0.25 + 0.75 * scale * scale);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(-textWidth / 2.0, -rowHeight / 2.0, textWidth, rowHeight),
                         Qt::AlignCenter | Qt::TextSingleLine, title);
        painter.restore();
    }
}

}  // namespace platform
