#include "platform/Screen.h"

#include <memory>

namespace platform {

namespace {
std::unique_ptr<Screen>& mainScreenSlot() {
    static std::unique_ptr<Screen> screen;
    return screen;
}
}  // namespace

Screen* Screen::mainScreen() {
    return mainScreenSlot().get();
}

void Screen::setMainScreenBounds(const Rect& bounds) {
    mainScreenSlot() = std::unique_ptr<Screen>(new Screen(bounds));
}

void Screen::clearMainScreen() {
    mainScreenSlot().reset();
}

}  // namespace platform
