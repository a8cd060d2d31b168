#pragma once

#include <unistd.h>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <cstdio>

// Leaves the process as soon as a top-level window's first frame has been painted and flushed,
// without any teardown: the clock stops there, and the two sides of a comparison pay nothing for
// shutting down (which in Qt costs differently depending on what was already loaded).
class FirstFrameExit : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!done_ && event->type() == QEvent::Paint) {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget && widget->isWindow()) {
                done_ = true;
                // The window's paint and flush finish within the event being handled now; the
                // next pass of the loop comes after both.
                QTimer::singleShot(0, [] {
                    std::fflush(nullptr);
                    _exit(0);
                });
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool done_ = false;
};
