#include "platform/WindowStage.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPalette>

#include "platform/View.h"
#include "platform/Window.h"

namespace platform {

WindowStage::WindowStage(Window* host) : host_(host) {
    setAttribute(Qt::WA_DontShowOnScreen);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    // Whatever no view covers (a last part-pixel at some scales) is black like the window's
    // surround.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::black);
    setPalette(palette);
}

void WindowStage::renderForHost(QImage& image, qreal pixelsPerPoint, const QRegion& region) {
    rendering_ = true;
    QPainter painter(&image);
    painter.scale(pixelsPerPoint, pixelsPerPoint);
    render(&painter, region.boundingRect().topLeft(), region,
           QWidget::DrawWindowBackground | QWidget::DrawChildren);
    rendering_ = false;
}

// Widgets of Qt's own among the views (a web page) may draw through textures that Qt composes
// without a paint event; whenever the stage is told to update, their area is drawn again too.
void WindowStage::noteForeignWidgets() {
    QRegion region;
    const QList<QWidget*> widgets = findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        QWidget* parent = widget->parentWidget();
        if (qobject_cast<View*>(widget) != nullptr || qobject_cast<View*>(parent) == nullptr ||
            !widget->isVisible()) {
            continue;
        }
        region += QRect(widget->mapTo(this, QPoint()), widget->size());
    }
    if (!region.isEmpty()) host_->stageNeedsDisplay(region);
}

bool WindowStage::event(QEvent* event) {
    if (event->type() == QEvent::UpdateRequest && !rendering_) noteForeignWidgets();
    // Qt tells the stage of every part of it that needs painting (the stage's paint event
    // covers its views' changes too); the window repaints that part at its scale.
    if (event->type() == QEvent::Paint && !rendering_) {
        host_->stageNeedsDisplay(static_cast<QPaintEvent*>(event)->region());
    }
    return QWidget::event(event);
}

}  // namespace platform
