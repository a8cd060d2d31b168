/*
 * Makes pattern fills; a null image leaves the colour clear.
 */
#include "platform/Color.h"

namespace platform {

Color Color::colorWithPatternImage(const Image& image) {
    Color color;
    color.pattern_ = image;
    return color;
}

}  // namespace platform
