// The main screen's hot paths: one rebuild of the estimates with its picker reload, and one
// drag move across the percentage label from the pointer event to the updated screen.
#include <benchmark/benchmark.h>

#include <QTest>
#include <memory>

#include "ViewController.h"
#include "platform/Device.h"
#include "platform/Label.h"
#include "platform/Screen.h"
#include "platform/Window.h"

namespace {

struct MainScreen {
    MainScreen() {
        platform::Screen::setMainScreenBounds({0, 0, 320, 480});
        platform::Device::currentDevice().setUserInterfaceIdiom(
            platform::UserInterfaceIdiom::Phone);
        platform::Device::currentDevice().setMachineIdentifier(QStringLiteral("iPhone4,1"));
        platform::Device::currentDevice().setBatteryBackend(platform::makeUnknownBatteryBackend());
        window.addSubview(controller.view());
        window.show();
        if (!QTest::qWaitForWindowExposed(&window)) qFatal("the window was never shown");
    }
    ViewController controller{QStringLiteral("ViewController_iPhone")};
    platform::Window window{{0, 0, 320, 480}};
};

void BM_CalculateDeviceStatus(benchmark::State& state) {
    MainScreen screen;
    std::int32_t percentage = 1;
    for (auto _ : state) {
        screen.controller.calculateDeviceStatusWith(percentage);
        percentage = percentage % 100 + 1;
    }
}
BENCHMARK(BM_CalculateDeviceStatus)->Unit(benchmark::kMicrosecond);

// Moves alternate between two points on the label so every move changes the percentage.
// BM_DragMove delivers the pointer event as the window system does and stops once the label,
// slider, bar, estimates and picker have their new state; BM_DragMoveAndPaint also lets the
// event loop paint the changed parts of the window, as it does once per frame.
void dragMoves(benchmark::State& state, bool paint) {
    MainScreen screen;
    QWindow* handle = screen.window.windowHandle();
    const platform::Rect label = screen.controller.percentageLabel()->frame();
    const double y = static_cast<double>(label.y + label.height / 2);
    const QPointF a(static_cast<double>(label.x) + 40.0, y);
    const QPointF b(static_cast<double>(label.x) + 160.0, y);
    QTest::mousePress(handle, Qt::LeftButton, {}, a.toPoint());
    bool toB = true;
    int timestamp = 1'000'000;
    for (auto _ : state) {
        const QPointF at = toB ? b : a;
        qt_handleMouseEvent(handle, at, handle->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            QEvent::MouseMove, Qt::NoModifier, ++timestamp);
        if (paint) QCoreApplication::processEvents();
        toB = !toB;
    }
    QTest::mouseRelease(handle, Qt::LeftButton, {}, a.toPoint());
}

void BM_DragMove(benchmark::State& state) {
    dragMoves(state, false);
}
void BM_DragMoveAndPaint(benchmark::State& state) {
    dragMoves(state, true);
}
BENCHMARK(BM_DragMove)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DragMoveAndPaint)->Unit(benchmark::kMicrosecond);

}  // namespace
