#include "platform/FirstFrame.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <utility>
#include <vector>

#include "platform/Deferred.h"

namespace platform {

namespace {

// Long enough for any window that is going to be painted at all.
constexpr std::chrono::milliseconds gracePeriod{250};

// A shown window that Qt has not exposed yet: its first frame is still to come.
bool windowAwaitsFirstFrame() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return false;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (const QWidget* window : windows) {
        if (window->isVisible() && !window->testAttribute(Qt::WA_Mapped)) return true;
    }
    return false;
}

// Holds the calls while a first frame is awaited, watching the application's events only then.
class FirstFrameGate : public QObject {
public:
    explicit FirstFrameGate(QObject* application) : QObject(application) {
        grace_.setSingleShot(true);
        grace_.setInterval(gracePeriod);
        connect(&grace_, &QTimer::timeout, this, &FirstFrameGate::release);
    }

    static FirstFrameGate& instance() {
        static QPointer<FirstFrameGate> gate;
        if (!gate) gate = new FirstFrameGate(QCoreApplication::instance());
        return *gate;
    }

    void hold(std::function<void()> call, QObject* context) {
        if (held_.empty()) {
            QCoreApplication::instance()->installEventFilter(this);
            grace_.start();
        }
        held_.push_back({std::move(call), context, context != nullptr});
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // The window's paint and flush finish within the event being handled now. The calls are
        // handed over on the next pass and run on the one after: whatever else waited for that
        // frame comes first.
        // Any widget's paint counts: a window covered by opaque children gets none of its own.
        if (!releasing_ && event->type() == QEvent::Paint && watched->isWidgetType()) {
            releasing_ = true;
            performLater([this] { release(); }, this);
        }
        return false;
    }

private:
    struct Held {
        std::function<void()> call;
        QPointer<QObject> context;
        bool hasContext = false;
    };

    void release() {
        releasing_ = false;
        grace_.stop();
        QCoreApplication::instance()->removeEventFilter(this);
        std::vector<Held> due = std::exchange(held_, {});
        for (Held& held : due) {
            if (held.hasContext && !held.context) continue;
            performLater(std::move(held.call), held.context);
        }
    }

    std::vector<Held> held_;
    QTimer grace_;
    bool releasing_ = false;
};

}  // namespace

void performAfterFirstFrame(std::function<void()> call, QObject* context) {
    if (!call || QCoreApplication::instance() == nullptr) return;
    if (!windowAwaitsFirstFrame()) {
        performLater(std::move(call), context);
        return;
    }
    FirstFrameGate::instance().hold(std::move(call), context);
}

}  // namespace platform
