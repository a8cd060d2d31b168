#include "platform/ImageView.h"

#include <QPainter>

#include "platform/Bundle.h"
#include "platform/Log.h"

namespace platform {

ImageView::ImageView(const Rect& frame, QWidget* parent) : View(frame, parent) {
    setUserInteractionEnabled(false);
}

void ImageView::setImage(const QPixmap& image) {
    image_ = image;
    update();
}

void ImageView::setImageName(const QString& name) {
    imageName_ = name;
    QPixmap image = name.isEmpty() ? QPixmap() : imageNamed(name);
    if (!name.isEmpty() && image.isNull()) log(QStringLiteral("No image named %1").arg(name));
    setImage(image);
}

void ImageView::paintEvent(QPaintEvent* event) {
    View::paintEvent(event);  // the background colour or pattern lies under the image
    if (image_.isNull()) return;
    QPainter painter(this);
    // Smooth scaling only where pixels are scaled: at 1:1 it would change nothing on screen and
    // still send every pixel through the filtering (and threaded) fill.
    const bool oneToOne = image_.deviceIndependentSize() == QSizeF(size()) &&
                          qFuzzyCompare(image_.devicePixelRatio(), devicePixelRatioF());
    painter.setRenderHint(QPainter::SmoothPixmapTransform, !oneToOne);
    painter.drawPixmap(rect(), image_);
}

}  // namespace platform
