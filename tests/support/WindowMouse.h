#pragma once

#include <QGuiApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>
#include <QtTest/QTest>

// Drives the mouse through a top-level widget's QWindow, so that Qt's own hit testing and mouse
// grab decide which widget gets each event, as they do for a real mouse or touch screen.
class WindowMouse {
public:
    explicit WindowMouse(QWidget* topLevel) : topLevel_(topLevel) {}  // show it first

    void press(QPoint at) {
        buttons_ = Qt::LeftButton;
        send(QEvent::MouseButtonPress, at, Qt::LeftButton);
    }
    // A move with the button held when pressed, a hover otherwise.
    void move(QPoint at) { send(QEvent::MouseMove, at, Qt::NoButton); }
    void release(QPoint at) {
        buttons_ = Qt::NoButton;
        send(QEvent::MouseButtonRelease, at, Qt::LeftButton);
    }
    void drag(QPoint from, QPoint to) {
        press(from);
        move(to);
        release(to);
    }

private:
    void send(QEvent::Type type, QPoint at, Qt::MouseButton button) {
        QWindow* window = topLevel_->windowHandle();
        const QPointF local(at);
        QMouseEvent event(type, local, local, window->mapToGlobal(local), button, buttons_,
                          Qt::NoModifier);
        QGuiApplication::sendEvent(window, &event);
        QCoreApplication::processEvents();
    }

    QWidget* topLevel_;
    Qt::MouseButtons buttons_ = Qt::NoButton;
};
