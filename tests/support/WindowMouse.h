#pragma once

#include <QPoint>
#include <QWidget>

#include "support/window_input.h"

// The mouse of one top-level window, in that window's coordinates: events go through the
// window's QWindow, so that Qt's own hit testing and mouse grab decide which widget gets each
// of them, as they do for a real mouse or touch screen.
class WindowMouse {
public:
    explicit WindowMouse(QWidget* topLevel) : topLevel_(topLevel) {}  // show it first

    void press(QPoint at) { test_support::press(topLevel_, at); }
    // A move with the button held when pressed, a hover otherwise.
    void move(QPoint at) { test_support::dragTo(topLevel_, at); }
    void release(QPoint at) { test_support::release(topLevel_, at); }
    void drag(QPoint from, QPoint to) {
        press(from);
        move(to);
        release(to);
    }

private:
    QWidget* topLevel_;
};
