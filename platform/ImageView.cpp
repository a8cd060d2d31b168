#include "platform/ImageView.h"

#include <QPaintEvent>
#include <QPainter>
#include <cmath>

#include "platform/Log.h"
#include "platform/PaintBands.h"

namespace platform {

namespace {

// Whether `pixels` drawn into `target` land each on one whole device pixel.
bool drawnOneToOne(const QPainter& painter, const QPixmap& pixels, const QRectF& target) {
    const QTransform& world = painter.worldTransform();
    if (world.type() > QTransform::TxScale) return false;
    const QPaintDevice* device = painter.device();
    const qreal density = device != nullptr ? device->devicePixelRatio() : 1.0;
    const QRectF drawn = world.mapRect(target);
    const auto whole = [](qreal value) { return std::abs(value - std::round(value)) < 1e-6; };
    return std::abs(drawn.width() * density - pixels.width()) < 1e-6 &&
           std::abs(drawn.height() * density - pixels.height()) < 1e-6 &&
           whole(drawn.x() * density) && whole(drawn.y() * density);
}

}  // namespace

ImageView::ImageView(const Rect& frame, QWidget* parent) : View(frame, parent) {
    setAttribute(Qt::WA_StaticContents);
    setUserInteractionEnabled(false);
}

void ImageView::setImage(const Image& image) {
    image_ = image;
    // Without an image only the background is drawn, laid from the top left whatever the size:
    // a view that grows or shrinks then repaints only the strip it gains.
    setAttribute(Qt::WA_StaticContents, image_.isNull());
    update();
}

void ImageView::setImageName(const QString& name) {
    imageName_ = name;
    Image image = name.isEmpty() ? Image() : Image::imageNamed(name);
    if (!name.isEmpty() && image.isNull()) log(QStringLiteral("No image named %1").arg(name));
    setImage(image);
}

void ImageView::paintEvent(QPaintEvent* event) {
    View::paintEvent(event);  // the background colour or pattern lies under the image
    if (image_.isNull()) return;
    QPainter painter(this);
    // Smooth scaling only where pixels are scaled: one image pixel on one device pixel, it would
    // change nothing on screen and still send every pixel through the filtering (and threaded)
    // fill.
    const QRectF target(rect());
    const bool oneToOne =
        !image_.isResizable() &&
        drawnOneToOne(painter, image_.pixmapFor(Image::pixelsPerPoint(painter)), target);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, !oneToOne);
    paintInBands(painter, event->rect() & rect(), [&] { image_.drawInRect(painter, target); });
}

}  // namespace platform
