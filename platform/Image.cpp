/*
 * Loads bundle images at the density a screen needs and paints them, whole or with fixed caps.
 * Loading picks the 2x or 1x file, reads it through Qt's pixmap cache and remembers the name.
 * Drawing measures the painter's real density and uses that name to fetch the 2x pixels if the
 * loaded ones are too coarse. An image made straight from a pixmap has no name and keeps the
 * pixels it was given.
 */
#include "platform/Image.h"

#include <qdrawutil.h>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QPixmapCache>
#include <cmath>

#include "platform/Bundle.h"
#include "platform/Screen.h"

namespace platform {

namespace {

// "Battery_Full.png" -> "Battery_Full@2x.png"
QString doubleDensityName(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A name without a dot, or with only a leading one, has no suffix to keep, so "icon" becomes
    // "icon@2x".
    if (dot <= 0) return name + QStringLiteral("@2x");
    return name.left(dot) + QStringLiteral("@2x") + name.mid(dot);
}

// Reads with the format named by the suffix and nothing else: no probing of the file's
// content and no scan of the image-format plugins, which would load every one of them.
QPixmap readPixmap(const QString& path, qreal scale) {
    QPixmap pixmap;
    if (QPixmapCache::find(path, &pixmap)) return pixmap;
    QImageReader reader(path, QFileInfo(path).suffix().toLatin1());
    reader.setAutoDetectImageFormat(false);
    const QImage image = reader.read();
    if (image.isNull()) return {};
    pixmap = QPixmap::fromImage(image, Qt::NoFormatConversion);
    // Set before the insert, so that a later cache hit returns a pixmap that already carries its
    // scale.
    pixmap.setDevicePixelRatio(scale);
    QPixmapCache::insert(path, pixmap);
    return pixmap;
}

int toPixels(float points, qreal scale) {
    return static_cast<int>(std::lround(static_cast<qreal>(points) * scale));
}

int whole(float points) {
    return static_cast<int>(std::lround(points));
}

}  // namespace

Image::Image(QPixmap pixmap) : pixmap_(std::move(pixmap)) {}

Image Image::imageNamed(const QString& name) {
    const Screen* screen = Screen::mainScreen();
    return imageNamed(name, screen != nullptr ? screen->scale() : qGuiApp->devicePixelRatio());
}

Image Image::imageNamed(const QString& name, qreal devicePixelRatio) {
    const Bundle& bundle = Bundle::mainBundle();
    Image image;
    if (devicePixelRatio > 1.0) {
        const QString dense = bundle.pathForResource(doubleDensityName(name), {});
        if (!dense.isEmpty()) image.pixmap_ = readPixmap(dense, 2.0);
    }
    // Reached with a null pixmap at density 1, when the 2x file is missing and also when it cannot
    // be decoded.
    if (image.pixmap_.isNull()) {
        const QString path = bundle.pathForResource(name, {});
        if (path.isEmpty()) return {};
        image.pixmap_ = readPixmap(path, 1.0);
        if (image.pixmap_.isNull()) return {};
    }
    image.name_ = name;
    return image;
}

const QPixmap& Image::pixmapFor(qreal pixelsPerPoint) const {
    if (pixelsPerPoint <= scale() || name_.isEmpty()) return pixmap_;
    // An empty optional means the twin was not looked for yet; a null pixmap inside it means the
    // search failed, and it is not repeated at each paint.
    if (!dense_) {
        const QString path = Bundle::mainBundle().pathForResource(doubleDensityName(name_), {});
        dense_ = path.isEmpty() ? QPixmap() : readPixmap(path, 2.0);
    }
    return dense_->isNull() ? pixmap_ : *dense_;
}

qreal Image::pixelsPerPoint(const QPainter& painter) {
    const QPaintDevice* device = painter.device();
    const qreal density = device != nullptr ? device->devicePixelRatio() : 1.0;
    const QTransform& world = painter.worldTransform();
    // The length of each matrix row gives the scale along that axis even under rotation, and the
    // larger one wins: density 2 with a world scale of 1.5 gives 3.
    return density *
           std::max(std::hypot(world.m11(), world.m12()), std::hypot(world.m21(), world.m22()));
}

Size Image::size() const {
    const QSizeF size = pixmap_.deviceIndependentSize();
    return {static_cast<float>(size.width()), static_cast<float>(size.height())};
}

Image Image::resizableImageWithCapInsets(EdgeInsets capInsets) const {
    Image image = *this;
    image.capInsets_ = capInsets;
    image.resizable_ = true;
    return image;
}

void Image::drawInRect(QPainter& painter, const QRectF& target) const {
    if (pixmap_.isNull() || target.isEmpty()) return;
    const QPixmap& pixels = pixmapFor(pixelsPerPoint(painter));
    if (!resizable_) {
        painter.drawPixmap(target, pixels, QRectF(pixels.rect()));
        return;
    }
    // The caps are drawn at their own size, whatever the target's; only the middle stretches.
    const qreal s = pixels.devicePixelRatio();
    // Source margins are in image pixels, drawn margins in whole points: a cap of 2.5 points takes
    // 5 pixels from a 2x image and is drawn 3 points wide. QMargins takes left, top, right,
    // bottom, unlike the field order of EdgeInsets.
    const QMargins source(toPixels(capInsets_.left, s), toPixels(capInsets_.top, s),
                          toPixels(capInsets_.right, s), toPixels(capInsets_.bottom, s));
    const QMargins drawn(whole(capInsets_.left), whole(capInsets_.top), whole(capInsets_.right),
                         whole(capInsets_.bottom));
    qDrawBorderPixmap(&painter, target.toRect(), drawn, pixels, pixels.rect(), source);
}

}  // namespace platform
