/*
 * Holds the single screen in a function-local slot; setting bounds builds a new Screen and
 * destroys the old one, so earlier pointers become invalid and the window scale returns to 1.
 */
#include "platform/Screen.h"

#include <QGuiApplication>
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

qreal Screen::scale() const {
    return (qGuiApp != nullptr ? qGuiApp->devicePixelRatio() : 1.0) * windowScale_;
}

void Screen::clearMainScreen() {
    mainScreenSlot().reset();
}

}  // namespace platform
