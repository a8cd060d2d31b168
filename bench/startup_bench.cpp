// Start-up to the first painted frame, process and all, on both idioms: the application against
// two floors started the same way, a bare Qt Widgets window of the same size and one that draws a
// line of text. Every probe leaves at its first frame without teardown. The probes take turns
// within each iteration, so all sides see the same machine; the medians and ratios are reported
// as counters and printed at the end.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// The names double as keys of the result maps, so the lookups of "app", "bare" and "bare_text"
// further down must match them exactly.
struct Probe {
    const char* name;
    QString program;
    QStringList arguments;
};

// Filled by firstFrame once an idiom's loop has ended and read by main after all benchmarks have
// run. An idiom that was filtered out or failed has no entry and so no row in the printed tables.
std::map<std::string, std::map<std::string, double>> reported;      // idiom -> probe -> median ms
std::map<std::string, std::map<std::string, double>> reportedPeak;  // idiom -> probe -> MiB

struct Run {
    double milliseconds = 0.0;
    double peakMebibytes = 0.0;  // the probe's peak resident size at its first frame
};

// Runs one probe to its exit and times it from just before the launch. `ok` turns false when the
// probe cannot start, outlasts ten seconds, crashes or exits with a non-zero code.
Run runOnce(const Probe& probe, const QProcessEnvironment& environment, bool& ok) {
    QProcess process;
    process.setProcessEnvironment(environment);
    // The probe's errors go straight to our own error stream; its standard output stays captured
    // for the peak line read below.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    process.start(probe.program, probe.arguments);
    ok = process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
         process.exitCode() == 0;
    // The clock is read before the output is parsed, so the parsing is not part of the figure.
    Run run{static_cast<double>(clock.nsecsElapsed()) / 1e6};
    const QByteArray output = process.readAllStandardOutput();
    const qsizetype at = output.indexOf("peak_kib ");
    if (at >= 0) {
        // Skips the nine characters of the marker and reads to the end of that line: "peak_kib
        // 51200" gives 51200 / 1024 = 50 MiB. Without the marker the peak stays 0.
        run.peakMebibytes = output.mid(at + 9).split('\n').front().toDouble() / 1024.0;
    }
    return run;
}

// Takes its own copy because it sorts. `values` must not be empty. An even count averages the two
// middle values: with 30 samples, those at indices 14 and 15.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void firstFrame(benchmark::State& state, const std::string& idiom, const QStringList& appArguments,
                const QString& width, const QString& height) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A platform chosen by the caller wins; either way all three probes get the same environment,
    // which keeps the ratios comparable.
    if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const std::vector<Probe> probes{
        {"app", QStringLiteral(APP_PROBE), appArguments},
        {"bare", QStringLiteral(BARE_PROBE), {width, height}},
        {"bare_text", QStringLiteral(BARE_PROBE), {width, height, QStringLiteral("text")}},
    };
    std::map<std::string, std::vector<double>> times;
    std::map<std::string, std::vector<double>> peaks;
    for (auto _ : state) {
        for (const Probe& probe : probes) {
            bool ok = false;
            const Run run = runOnce(probe, environment, ok);
            // One failed probe ends the whole benchmark before anything is stored, so no median
            // comes from a partial set.
            if (!ok) {
                state.SkipWithError("a probe did not reach its first frame");
                return;
            }
            times[probe.name].push_back(run.milliseconds);
            peaks[probe.name].push_back(run.peakMebibytes);
        }
    }
    auto& medians = reported[idiom];
    for (const auto& [name, values] : times) {
        medians[name] = median(values);
        state.counters[name + "_ms"] = medians[name];
    }
    auto& peakMedians = reportedPeak[idiom];
    for (const auto& [name, values] : peaks) peakMedians[name] = median(values);
    state.counters["x_bare_peak_memory"] = peakMedians["app"] / peakMedians["bare"];
    // A ratio above 1 means the application is slower than the floor: medians of 90 ms and 60 ms
    // give 1.5.
    state.counters["x_bare"] = medians["app"] / medians["bare"];
    state.counters["x_bare_text"] = medians["app"] / medians["bare_text"];
}

void PhoneToFirstFrame(benchmark::State& state) {
    firstFrame(state, "phone", {}, QStringLiteral("320"), QStringLiteral("480"));
}
void TabletToFirstFrame(benchmark::State& state) {
    firstFrame(state, "tablet", {QStringLiteral("--idiom"), QStringLiteral("pad")},
               QStringLiteral("768"), QStringLiteral("1024"));
}
// The work happens in child processes, so wall time is what counts, not this process's CPU time.
// The fixed count gives 30 samples per probe; the library's own time per iteration covers all
// three probes together, unlike the counters.
BENCHMARK(PhoneToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);
BENCHMARK(TabletToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Initialize has already removed the flags it knows from argv, so whatever is left is a
    // mistake.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nMedian process start to first painted frame (ms), and the ratios:\n");
    for (auto& [idiom, medians] : reported) {
        std::printf(
            "%-7s app %6.1f | bare window %6.1f (%.2fx) | bare window with text %6.1f "
            "(%.2fx)\n",
            idiom.c_str(), medians["app"], medians["bare"], medians["app"] / medians["bare"],
            medians["bare_text"], medians["app"] / medians["bare_text"]);
    }
    std::printf("\nMedian peak resident memory at the first frame (MiB), and the ratios:\n");
    for (auto& [idiom, peaks] : reportedPeak) {
        std::printf(
            "%-7s app %6.1f | bare window %6.1f (%.2fx) | bare window with text %6.1f "
            "(%.2fx)\n",
            idiom.c_str(), peaks["app"], peaks["bare"], peaks["app"] / peaks["bare"],
            peaks["bare_text"], peaks["app"] / peaks["bare_text"]);
    }
    return 0;
}
