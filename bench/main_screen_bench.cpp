// The main screen's hot paths: one rebuild of the estimates with its picker reload, and one
// drag move across the percentage label from the pointer event to the updated screen.
#include <benchmark/benchmark.h>

#include <xcb/xcb.h>
#include <xcb/xtest.h>
#include <QGuiApplication>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>

#include "ViewController.h"
#include "platform/Device.h"
#include "platform/Label.h"
#include "platform/Screen.h"
#include "platform/Window.h"

namespace {

enum class Idiom { Phone, Pad };

struct MainScreen {
    explicit MainScreen(Idiom idiom = Idiom::Phone)
        : controller(idiom == Idiom::Pad ? QStringLiteral("ViewController_iPad")
                                         : QStringLiteral("ViewController_iPhone")),
          window(bounds(idiom)) {
        window.addSubview(controller.view());
        window.show();
        if (!QTest::qWaitForWindowExposed(&window)) qFatal("the window was never shown");
    }

    // Runs before the controller loads its interface file.
    static platform::Rect bounds(Idiom idiom) {
        const bool pad = idiom == Idiom::Pad;
        const platform::Rect screen =
            pad ? platform::Rect{0, 0, 768, 1024} : platform::Rect{0, 0, 320, 480};
        platform::Screen::setMainScreenBounds(screen);
        auto& device = platform::Device::currentDevice();
        device.setUserInterfaceIdiom(pad ? platform::UserInterfaceIdiom::Pad
                                         : platform::UserInterfaceIdiom::Phone);
        device.setMachineIdentifier(pad ? QStringLiteral("iPad2,1") : QStringLiteral("iPhone4,1"));
        device.setBatteryBackend(platform::makeUnknownBatteryBackend());
        return screen;
    }

    ViewController controller;
    platform::Window window;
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

// A pressed pointer moving back and forth between two points of the window, each move
// delivered as the window system does.
class PressedPointer {
public:
    PressedPointer(QWindow* window, QPointF a, QPointF b) : window_(window), a_(a), b_(b) {
        QTest::mousePress(window_, Qt::LeftButton, {}, a_.toPoint());
    }
    ~PressedPointer() { QTest::mouseRelease(window_, Qt::LeftButton, {}, a_.toPoint()); }
    PressedPointer(const PressedPointer&) = delete;
    PressedPointer& operator=(const PressedPointer&) = delete;

    void move() {
        const QPointF at = toB_ ? b_ : a_;
        qt_handleMouseEvent(window_, at, window_->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            QEvent::MouseMove, Qt::NoModifier, ++timestamp_);
        toB_ = !toB_;
    }

private:
    QWindow* window_;
    QPointF a_, b_;
    bool toB_ = true;
    int timestamp_ = 1'000'000;
};

// The two ends of a drag across the percentage label; each move changes the percentage.
std::pair<QPointF, QPointF> acrossTheLabel(const MainScreen& screen) {
    const platform::Rect label = screen.controller.percentageLabel()->frame();
    const double y = static_cast<double>(label.y + label.height / 2);
    const double x = static_cast<double>(label.x);
    const double width = static_cast<double>(label.width);
    return {{x + 0.2 * width, y}, {x + 0.8 * width, y}};
}

// The same horizontal moves along the bottom of the screen, where no control lies.
std::pair<QPointF, QPointF> overAnEmptyArea(const MainScreen& screen) {
    const auto [a, b] = acrossTheLabel(screen);
    const double y = static_cast<double>(screen.window.frame().height) - 20.0;
    return {{a.x(), y}, {b.x(), y}};
}

// Moves alternate between two points on the label so every move changes the percentage.
// BM_DragMove delivers the pointer event and stops once the label, slider, bar, estimates and
// picker have their new state; BM_DragMoveAndPaint also lets the event loop paint the changed
// parts of the window, as it does once per frame.
void dragMoves(benchmark::State& state, bool paint) {
    MainScreen screen;
    const auto [a, b] = acrossTheLabel(screen);
    PressedPointer pointer(screen.window.windowHandle(), a, b);
    for (auto _ : state) {
        pointer.move();
        if (paint) QCoreApplication::processEvents();
    }
}

void BM_DragMove(benchmark::State& state) {
    dragMoves(state, false);
}
void BM_DragMoveAndPaint(benchmark::State& state) {
    dragMoves(state, true);
}
BENCHMARK(BM_DragMove)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DragMoveAndPaint)->Unit(benchmark::kMicrosecond);

double processCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Counts the mouse moves that reach a window.
class MoveCounter : public QObject {
public:
    explicit MoveCounter(QWindow* window) { window->installEventFilter(this); }
    int moves = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseMove) ++moves;
        return false;
    }
};

// The real pointer of an X server, pressed and moved through the XTEST extension, so that each
// move reaches the application as a window system event it must read, as a user's does.
class XPointer {
public:
    XPointer(QWindow* window, QPointF a, QPointF b)
        : window_(window),
          counter_(window),
          a_(window->mapToGlobal(a).toPoint()),
          b_(window->mapToGlobal(b).toPoint()),
          connection_(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(connection_)) qFatal("no X display to move the pointer on");
        fake(XCB_MOTION_NOTIFY, 0, a_);
        fake(XCB_BUTTON_PRESS, 1, a_);
        QTest::qWait(50);  // the press has arrived
    }
    ~XPointer() {
        fake(XCB_BUTTON_RELEASE, 1, a_);
        QTest::qWait(20);
        xcb_disconnect(connection_);
    }
    XPointer(const XPointer&) = delete;
    XPointer& operator=(const XPointer&) = delete;

    // One move, once the application has read and delivered it.
    void move() {
        const int before = counter_.moves;
        fake(XCB_MOTION_NOTIFY, 0, toB_ ? b_ : a_);
        toB_ = !toB_;
        waitForMoves(before + 1);
    }

private:
    void fake(std::uint8_t type, std::uint8_t detail, QPoint at) {
        xcb_test_fake_input(connection_, type, detail, XCB_CURRENT_TIME, XCB_NONE,
                            static_cast<std::int16_t>(at.x()), static_cast<std::int16_t>(at.y()),
                            0);
        xcb_flush(connection_);
    }
    void waitForMoves(int count) {
        // Sleeps in the event loop until the move arrives; the timer only ends a lost wait.
        QTimer timeout;
        timeout.setSingleShot(true);
        timeout.start(2000);
        while (counter_.moves < count && timeout.isActive())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

    QWindow* window_;
    MoveCounter counter_;
    QPoint a_, b_;
    xcb_connection_t* connection_;
    bool toB_ = true;
};

bool onX11() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// A pointer pressed at `a` that moves back and forth to `b`: the real X pointer under X11,
// events handed to Qt as the window system does elsewhere.
class Pointer {
public:
    Pointer(QWindow* window, QPointF a, QPointF b) {
        if (onX11()) {
            x_ = std::make_unique<XPointer>(window, a, b);
        } else {
            synthetic_ = std::make_unique<PressedPointer>(window, a, b);
        }
    }
    void move() {
        if (x_) {
            x_->move();
        } else {
            synthetic_->move();
        }
    }

private:
    std::unique_ptr<XPointer> x_;
    std::unique_ptr<PressedPointer> synthetic_;
};

// Process CPU (every thread, painting included) of one pointer move and the event loop pass
// that follows it.
double cpuOfOneMove(Pointer& pointer) {
    const double start = processCpuSeconds();
    pointer.move();
    QCoreApplication::processEvents();
    return processCpuSeconds() - start;
}

// The median of single moves: the machine's other work lands on a few of them, never on the
// middle.
double median(std::vector<double> samples) {
    if (samples.empty()) return 0.0;
    const auto middle = samples.begin() + static_cast<std::ptrdiff_t>(samples.size() / 2);
    std::nth_element(samples.begin(), middle, samples.end());
    return *middle;
}

void addMoves(Pointer& pointer, int moves, std::vector<double>& samples) {
    for (int i = 0; i < moves; ++i) samples.push_back(cpuOfOneMove(pointer));
}

// One drag move across the label, painted, against the floor of the same moves pressed over an
// empty area of the same screen, both as the median move. The floor's moves are taken half
// before and half after the timed loop; "x_empty_area" is the ratio of the two. Run it under
// Xvfb (QT_QPA_PLATFORM=xcb) for moves that come from the X server, as a user's do; offscreen,
// the floor is only Qt's delivery of a synthetic event.
void dragAgainstEmptyArea(benchmark::State& state, Idiom idiom) {
    MainScreen screen(idiom);
    QTest::qWait(700);  // the bar's start-up animation is over
    QWindow* window = screen.window.windowHandle();
    const int floorBatch = onX11() ? 200 : 1000;
    std::vector<double> floorSamples;
    const auto measureFloor = [&] {
        const auto [a, b] = overAnEmptyArea(screen);
        Pointer pointer(window, a, b);
        std::vector<double> warmUp;
        addMoves(pointer, 20, warmUp);
        addMoves(pointer, floorBatch / 2, floorSamples);
    };
    measureFloor();
    std::vector<double> samples;
    {
        const auto [a, b] = acrossTheLabel(screen);
        Pointer pointer(window, a, b);
        std::vector<double> warmUp;
        addMoves(pointer, 20, warmUp);
        for (auto _ : state) samples.push_back(cpuOfOneMove(pointer));
    }
    measureFloor();
    const double perMove = median(std::move(samples));
    const double floor = median(std::move(floorSamples));
    state.counters["cpu_per_move_us"] = perMove * 1e6;
    state.counters["empty_area_us"] = floor * 1e6;
    state.counters["x_empty_area"] = floor > 0.0 ? perMove / floor : 0.0;
}

void BM_PaintedDragAcrossLabelPhone(benchmark::State& state) {
    dragAgainstEmptyArea(state, Idiom::Phone);
}
void BM_PaintedDragAcrossLabelPad(benchmark::State& state) {
    dragAgainstEmptyArea(state, Idiom::Pad);
}
BENCHMARK(BM_PaintedDragAcrossLabelPhone)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(BM_PaintedDragAcrossLabelPad)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

}  // namespace
