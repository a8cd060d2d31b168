// Start-up to the first painted frame, process and all: the application against a bare Qt
// Widgets window of the same size, both started the same way.
#include <benchmark/benchmark.h>

#include <QProcess>
#include <QProcessEnvironment>

namespace {

void runToFirstFrame(benchmark::State& state, const QString& program) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (auto _ : state) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(program, {});
        if (!process.waitForFinished(10000) || process.exitCode() != 0) {
            state.SkipWithError("the probe did not reach its first frame");
            return;
        }
    }
}

void BM_BareWindowToFirstFrame(benchmark::State& state) {
    runToFirstFrame(state, QStringLiteral(BARE_PROBE));
}
void BM_ApplicationToFirstFrame(benchmark::State& state) {
    runToFirstFrame(state, QStringLiteral(APP_PROBE));
}
BENCHMARK(BM_BareWindowToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ApplicationToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
