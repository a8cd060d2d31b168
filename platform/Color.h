#pragma once

#include <QColor>
#include "platform/Image.h"

namespace platform {

// A fill: a plain colour, or an image repeated as a pattern from the view's top left corner.
class Color {
public:
    Color() = default;  // clear
    explicit Color(QColor color) : color_(color) {}
    static Color colorWithPatternImage(const Image& image);
    static Color clearColor() { return Color(); }
    static Color whiteColor() { return Color(QColor(Qt::white)); }
    static Color blackColor() { return Color(QColor(Qt::black)); }

    bool isClear() const { return pattern_.isNull() && color_.alpha() == 0; }
    bool isPattern() const { return !pattern_.isNull(); }
    QColor color() const { return color_; }
    const Image& patternImage() const { return pattern_; }

private:
    QColor color_{0, 0, 0, 0};
    Image pattern_;
};

}  // namespace platform
