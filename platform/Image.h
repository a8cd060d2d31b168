#pragma once

#include <QPixmap>
#include <QString>
#include <optional>

#include "platform/Geometry.h"

class QPainter;

namespace platform {

// Distances from the edges of an image, in points.
struct EdgeInsets {
    float top = 0.0f;
    float left = 0.0f;
    float bottom = 0.0f;
    float right = 0.0f;
    friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

// An image measured in points. Its pixels come at a scale: 1 for "name.png", 2 for
// "name@2x.png", so that a 2x image has the size of its 1x twin and draws crisp on a dense
// display. A resizable image keeps its cap insets at their size and stretches only the middle.
class Image {
public:
    Image() = default;
    // A pixmap's device pixel ratio is its scale.
    Image(QPixmap pixmap);  // NOLINT(google-explicit-constructor): a pixmap is an image

    // The bundle's image of that file name ("Battery_Full.png"), in the variant for the main
    // screen's pixel density. Null when missing.
    static Image imageNamed(const QString& name);
    // The variant for `devicePixelRatio`: "name@2x.png" above 1 when the bundle has it, else
    // "name.png".
    static Image imageNamed(const QString& name, qreal devicePixelRatio);

    bool isNull() const { return pixmap_.isNull(); }
    Size size() const;  // in points
    qreal scale() const { return pixmap_.isNull() ? 1.0 : pixmap_.devicePixelRatio(); }
    const QPixmap& pixmap() const { return pixmap_; }
    // The pixels to draw where a point takes `pixelsPerPoint` pixels: an image of the bundle
    // loaded at 1x (the window was then at scale 1) brings its 2x twin once it is drawn larger.
    const QPixmap& pixmapFor(qreal pixelsPerPoint) const;
    // Pixels per point that `painter` draws at.
    static qreal pixelsPerPoint(const QPainter& painter);

    Image resizableImageWithCapInsets(EdgeInsets capInsets) const;
    EdgeInsets capInsets() const { return capInsets_; }
    bool isResizable() const { return resizable_; }

    // Fills `target` (in points): resizable images keep their caps, others are scaled whole.
    void drawInRect(QPainter& painter, const QRectF& target) const;

private:
    QPixmap pixmap_;
    QString name_;                          // the bundle's name for it, if it came from the bundle
    mutable std::optional<QPixmap> dense_;  // the 2x twin, once looked for
    EdgeInsets capInsets_;
    bool resizable_ = false;
};

}  // namespace platform
