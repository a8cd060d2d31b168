#pragma once

// Real input for widget tests: mouse and wheel events go to the top-level QWindow, so that Qt's
// own hit testing picks the widget, as it does for a user.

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

// A move of the mouse; while a button is down, QTest keeps it held in the move, as in a drag.
inline void dragTo(const QWidget* widget, QPointF local) {
    QTest::mouseMove(windowOf(widget), inWindow(widget, local));
}

inline void click(const QWidget* widget, QPointF local) {
    press(widget, local);
    release(widget, local);
}

// One notch of a mouse wheel; positive `notches` turn it away from the user.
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
