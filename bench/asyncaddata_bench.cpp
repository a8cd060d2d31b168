// Time from the last byte of a 1 MiB JSON reply leaving a loopback server to the request
// object's callback: the facility's delivery, UTF-8 check and JSON reading of the whole body.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "Common/AdsView.h"
#include "tests/support/HttpTestServer.h"

namespace {

using test_support::HttpTestServer;
using Clock = HttpTestServer::Clock;

constexpr qsizetype mebibyte = 1024 * 1024;

// An offers reply of exactly 1 MiB.
QByteArray offersReply() {
    QByteArray text = R"({"status":[{"isActive":"1"}],"ads":[)";
    const QByteArray closing = "]}";
    for (int id = 0;; ++id) {
        const QByteArray offer = R"({"id":)" + QByteArray::number(id) + R"(,"urlScheme":"app)" +
                                 QByteArray::number(id) +
                                 R"(://","title":"Offer \u00e9","text":"Line one@Line two",)"
                                 R"("appLink":"https://example.invalid/app/id)" +
                                 QByteArray::number(id) + R"("})";
        if (text.size() + offer.size() + 1 + closing.size() > mebibyte) break;
        if (id > 0) text += ',';
        text += offer;
    }
    text += QByteArray(mebibyte - text.size() - closing.size(), ' ') + closing;
    return text;
}

struct Target {
    void jsonDataReturn(const nlohmann::json* value, const std::shared_ptr<AsyncAdData>&) {
        calledBack = Clock::now();
        gotValue = value != nullptr;
    }
    std::optional<Clock::time_point> calledBack;
    bool gotValue = false;
};

void LastByteToCallback1MiB(benchmark::State& state) {
    const QByteArray body = offersReply();
    HttpTestServer server([&](const auto&) { return HttpTestServer::reply(200, body); });
    std::optional<Clock::time_point> lastByte;
    server.setLastByteWrittenHook([&](Clock::time_point at) { lastByte = at; });
    const QString url = server.url(QStringLiteral("/ads.php?applicationId=1&device=0"));

    std::vector<double> seconds;
    for (auto _ : state) {
        lastByte.reset();
        auto target = std::make_shared<Target>();
        AsyncAdData::initWithUrl(url)->initWithCallBack(target, &Target::jsonDataReturn);
        while (!target->calledBack || !lastByte) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        if (!target->gotValue) {
            state.SkipWithError("the reply did not read as JSON");
            break;
        }
        const std::chrono::duration<double> latency = *target->calledBack - *lastByte;
        seconds.push_back(latency.count());
        state.SetIterationTime(latency.count());
    }
    if (seconds.empty()) return;
    std::sort(seconds.begin(), seconds.end());
    const std::size_t middle = seconds.size() / 2;
    const double median =
        seconds.size() % 2 ? seconds[middle] : (seconds[middle - 1] + seconds[middle]) / 2;
    state.counters["median_ms"] = median * 1000.0;
    state.counters["body_bytes"] = static_cast<double>(body.size());
}

BENCHMARK(LastByteToCallback1MiB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
