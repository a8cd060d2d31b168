#pragma once

// Real mouse input for widget tests: every event goes to the top-level QWindow, so that Qt's
// own hit testing and mouse grab decide which widget gets it, as they do for a real mouse or
// touch screen. Points are in the coordinates of the widget given (for a top-level widget,
// those of its window).

#include <QGuiApplication>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

namespace test_support {

inline QWindow* windowOf(const QWidget* widget) {
    return widget->window()->windowHandle();
}

// A point of `widget` in the coordinates of its top-level window.
inline QPoint inWindow(const QWidget* widget, QPointF local) {
    return widget->mapTo(widget->window(), local.toPoint());
}

inline void press(const QWidget* widget, QPointF local) {
    QTest::mousePress(windowOf(widget), Qt::LeftButton, {}, inWindow(widget, local));
}

inline void release(const QWidget* widget, QPointF local) {
    QTest::mouseRelease(windowOf(widget), Qt::LeftButton, {}, inWindow(widget, local));
}

// A move of the mouse: a drag while the button is down (QTest keeps it held), a hover otherwise.
inline void dragTo(const QWidget* widget, QPointF local) {
    QTest::mouseMove(windowOf(widget), inWindow(widget, local));
}

inline void click(const QWidget* widget, QPointF local) {
    press(widget, local);
    release(widget, local);
}

// Press at `from`, one move to `to`, release there.
inline void drag(const QWidget* widget, QPointF from, QPointF to) {
    press(widget, from);
    dragTo(widget, to);
    release(widget, to);
}

// Notches of a mouse wheel; positive `notches` turn it away from the user.
inline void turnWheel(const QWidget* widget, QPointF local, int notches) {
    QWindow* window = windowOf(widget);
    const QPointF position = inWindow(widget, local);
    QWheelEvent wheel(position, window->mapToGlobal(position), QPoint(), QPoint(0, 120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QGuiApplication::sendEvent(window, &wheel);
}

// Shows a top-level widget and waits until it can take input.
inline bool showAndWait(QWidget* widget) {
    widget->show();
    return QTest::qWaitForWindowExposed(widget);
}

}  // namespace test_support
