#include "platform/ImageView.h"

#include <QPainter>

#include "platform/Log.h"

namespace platform {

ImageView::ImageView(const Rect& frame, QWidget* parent) : View(frame, parent) {
    setUserInteractionEnabled(false);
}

void ImageView::setImage(const Image& image) {
    image_ = image;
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
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    image_.drawInRect(painter, QRectF(rect()));
}

}  // namespace platform
