// Start-up to the first painted frame with a battery service that holds its name on the system
// bus but never answers, and with one that answers, each against a start without any system
// bus, all measured in the same run. A reading that waited for the service would show here as
// the service's time-out.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <algorithm>
#include <optional>
#include <vector>

#include "tests/support/PrivateSystemBus.h"

namespace {

using test_support::DisplayDeviceSetup;
using test_support::PrivateSystemBus;
using test_support::UPowerMock;

// Milliseconds from process start to the probe's exit at its first frame, or none.
std::optional<double> firstFrameMs(const QString& systemBusAddress) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), systemBusAddress);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    process.start(QStringLiteral(APP_PROBE), {});
    if (!process.waitForFinished(30000) || process.exitCode() != 0) return std::nullopt;
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void FirstFrameWithAHangingBatteryService(benchmark::State& state) {
    PrivateSystemBus answeringBus;
    PrivateSystemBus hangingBus;
    if (!answeringBus.isRunning() || !hangingBus.isRunning()) {
        state.SkipWithError("no dbus-daemon");
        return;
    }
    UPowerMock answering(answeringBus, DisplayDeviceSetup{2, 75.0, true});
    UPowerMock hanging(hangingBus, DisplayDeviceSetup{2, 75.0, true});
    if (!answering.isRunning() || !hanging.isRunning()) {
        state.SkipWithError("python3-dbusmock did not start");
        return;
    }
    hanging.pause();

    const QString noBus = QStringLiteral("unix:path=/nonexistent/system_bus_socket");
    std::vector<double> floor, withAnswers, withHang;
    for (auto _ : state) {
        // Interleaved, so drift on a shared machine touches all three alike.
        const auto none = firstFrameMs(noBus);
        const auto answered = firstFrameMs(answeringBus.address());
        const auto hung = firstFrameMs(hangingBus.address());
        if (!none || !answered || !hung) {
            state.SkipWithError("the probe did not reach its first frame");
            return;
        }
        floor.push_back(*none);
        withAnswers.push_back(*answered);
        withHang.push_back(*hung);
        state.SetIterationTime(*hung / 1000.0);
    }
    const double floorMs = median(floor);
    state.counters["no_bus_ms"] = floorMs;
    state.counters["answering_ratio"] = median(withAnswers) / floorMs;
    state.counters["hanging_ratio"] = median(withHang) / floorMs;
    hanging.resume();
}
BENCHMARK(FirstFrameWithAHangingBatteryService)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

}  // namespace
