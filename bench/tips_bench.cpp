// The tips button's click to the tips page painted, first and second opening in one process,
// against a bare QWebEngineView loading the same file in the same way (the floor). Each
// iteration is a fresh process; the figures are the probes' own, the ratio is app / floor.
#include <benchmark/benchmark.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <array>
#include <optional>

namespace {

std::optional<std::array<double, 2>> runProbe(const QString& program, const QStringList& args) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The engine settings the application chooses for itself, given to the floor as well.
    if (!environment.contains(QStringLiteral("QT_QUICK_BACKEND"))) {
        environment.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
        environment.insert(QStringLiteral("QT_XCB_GL_INTEGRATION"), QStringLiteral("none"));
    }
    environment.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, args);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) return std::nullopt;
    const QStringList fields =
        QString::fromLatin1(process.readAllStandardOutput()).simplified().split(QLatin1Char(' '));
    if (fields.size() != 2) return std::nullopt;
    return std::array<double, 2>{fields[0].toDouble(), fields[1].toDouble()};
}

std::array<double, 2> floorMs{0, 0};

void measure(benchmark::State& state, const QString& program, const QStringList& args,
             bool isFloor) {
    std::array<double, 2> sum{0, 0};
    int runs = 0;
    for (auto _ : state) {
        const auto times = runProbe(program, args);
        if (!times) {
            state.SkipWithError("the probe did not paint the page");
            return;
        }
        state.SetIterationTime((*times)[0] / 1000.0);
        sum[0] += (*times)[0];
        sum[1] += (*times)[1];
        ++runs;
    }
    const std::array<double, 2> mean{sum[0] / runs, sum[1] / runs};
    state.counters["first_ms"] = mean[0];
    state.counters["second_ms"] = mean[1];
    if (isFloor) {
        floorMs = mean;
    } else if (floorMs[0] > 0 && floorMs[1] > 0) {
        state.counters["first_ratio"] = mean[0] / floorMs[0];
        state.counters["second_ratio"] = mean[1] / floorMs[1];
    }
}

void BM_BareWebViewToPagePainted(benchmark::State& state) {
    measure(state, QStringLiteral(BARE_PAGE_PROBE), {QStringLiteral(TIPS_PAGE)}, true);
}
void BM_TipsButtonToPagePainted(benchmark::State& state) {
    measure(state, QStringLiteral(TIPS_PAGE_PROBE), {}, false);
}
BENCHMARK(BM_BareWebViewToPagePainted)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);
BENCHMARK(BM_TipsButtonToPagePainted)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);

}  // namespace
