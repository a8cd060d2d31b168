// Start-up to the first painted frame: the application's launch against a bare Qt Widgets
// window of the same size, shown the same way.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QWidget>
#include <memory>

#include "AppDelegate.h"
#include "platform/Device.h"
#include "platform/Screen.h"
#include "platform/Window.h"

namespace {

// Notes the first paint of the widget it watches.
class FirstPaint : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted = true;
        return QObject::eventFilter(watched, event);
    }
};

void waitForPaint(const FirstPaint& probe) {
    QElapsedTimer guard;
    guard.start();
    while (!probe.painted && guard.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

void BM_BareWindowToFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        QWidget window;
        FirstPaint probe;
        window.installEventFilter(&probe);
        window.resize(320, 480);
        window.show();
        waitForPaint(probe);
        state.PauseTiming();
        window.hide();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BareWindowToFirstFrame)->Unit(benchmark::kMillisecond);

void BM_ApplicationToFirstFrame(benchmark::State& state) {
    platform::Screen::setMainScreenBounds({0, 0, 320, 480});
    platform::Device::currentDevice().setUserInterfaceIdiom(platform::UserInterfaceIdiom::Phone);
    for (auto _ : state) {
        state.PauseTiming();
        platform::Device::currentDevice().setBatteryBackend(platform::makeUnknownBatteryBackend());
        state.ResumeTiming();
        AppDelegate delegate;
        FirstPaint probe;
        delegate.applicationDidFinishLaunchingWithOptions(nullptr, {});
        delegate.window()->installEventFilter(&probe);
        waitForPaint(probe);
        state.PauseTiming();
        delegate.window()->hide();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ApplicationToFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace
