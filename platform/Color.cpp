#include "platform/Color.h"

namespace platform {

Color Color::colorWithPatternImage(const QPixmap& image) {
    Color color;
    color.pattern_ = image;
    return color;
}

}  // namespace platform
