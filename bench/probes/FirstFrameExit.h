#pragma once

#include <unistd.h>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <utility>

// Runs `then` once, on the loop pass after the first frame of a visible window has been painted
// and flushed.
class FirstFrameWatch : public QObject {
public:
    FirstFrameWatch(std::function<void()> then, QObject* parent)
        : QObject(parent), then_(std::move(then)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (then_ && event->type() == QEvent::Paint) {
            // Any widget's paint: where opaque children cover the whole window, the window
            // itself gets no paint event of its own.
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget && widget->window()->isVisible()) {
                // The window's paint and flush finish within the event being handled now; the
                // next pass of the loop comes after both.
                QTimer::singleShot(0, qApp, std::exchange(then_, nullptr));
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> then_;
};

// Leaves the process as soon as a top-level window's first frame has been painted and flushed,
// without any teardown: the clock stops there, and the two sides of a comparison pay nothing for
// shutting down (which in Qt costs differently depending on what was already loaded).
class FirstFrameExit : public FirstFrameWatch {
public:
    explicit FirstFrameExit(QObject* parent)
        : FirstFrameWatch(
              [] {
                  reportPeakMemory();
                  std::fflush(nullptr);
                  _exit(0);
              },
              parent) {}

private:
    // The peak resident size so far, for the benchmark to compare: "peak_kib N" on stdout.
    static void reportPeakMemory() {
        if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
            char line[256];
            while (std::fgets(line, sizeof line, status)) {
                if (std::strncmp(line, "VmHWM:", 6) == 0) {
                    std::printf("peak_kib %ld\n", std::strtol(line + 6, nullptr, 10));
                }
            }
            std::fclose(status);
        }
    }
};
