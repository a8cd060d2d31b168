#include <benchmark/benchmark.h>

#include <QApplication>

#include "platform/Bundle.h"
#include "platform/WebView.h"

// The benchmarks run inside one QApplication (offscreen unless a platform is set), with the
// build tree's resource bundle.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::prepareForWebViews();
    QApplication app(argc, argv);
    platform::Bundle::mainBundle().setResourcePath(QStringLiteral(BENCH_BUNDLE_DIR));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
