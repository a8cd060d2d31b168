#include "platform/Deferred.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <utility>

namespace platform {

namespace {

// The object whose thread runs the call and whose destruction cancels it.
QObject* receiverFor(QObject* context) {
    return context ? context : QCoreApplication::instance();
}

}  // namespace

void performLater(std::function<void()> call, QObject* context) {
    QObject* receiver = receiverFor(context);
    if (!receiver || !call) return;
    // A queued call is a posted event. Qt does not deliver events posted while it is delivering
    // posted events in the same pass, so this also holds when called from an event handler.
    QMetaObject::invokeMethod(receiver, std::move(call), Qt::QueuedConnection);
}

void performAfterDelay(double seconds, std::function<void()> call, QObject* context) {
    QObject* receiver = receiverFor(context);
    if (!receiver || !call) return;
    // Qt's timers count whole milliseconds in an int.
    constexpr double longest = std::numeric_limits<int>::max();
    const double milliseconds = seconds > 0.0 ? std::min(seconds * 1000.0, longest) : 0.0;
    const auto interval = std::chrono::milliseconds(std::llround(milliseconds));
    // Precise: a coarse timer may fire up to 5 % early or late.
    QTimer::singleShot(interval, Qt::PreciseTimer, receiver, std::move(call));
}

}  // namespace platform
