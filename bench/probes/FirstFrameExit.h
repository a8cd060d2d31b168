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

// Leaves the process as soon as a top-level window's first frame has been painted and flushed,
// without any teardown: the clock stops there, and the two sides of a comparison pay nothing for
// shutting down (which in Qt costs differently depending on what was already loaded).
class FirstFrameExit : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!done_ && event->type() == QEvent::Paint) {
            // Any widget's paint: where opaque children cover the whole window, the window
            // itself gets no paint event of its own.
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget && widget->window()->isVisible()) {
                done_ = true;
                // The window's paint and flush finish within the event being handled now; the
                // next pass of the loop comes after both.
                QTimer::singleShot(0, [] {
                    reportPeakMemory();
                    std::fflush(nullptr);
                    _exit(0);
                });
            }
        }
        return QObject::eventFilter(watched, event);
    }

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

    bool done_ = false;
};
