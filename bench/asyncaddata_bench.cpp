// Time from the last byte of a 1 MiB JSON reply leaving a loopback server to the request
// object's callback: the facility's delivery, UTF-8 check and JSON reading of the whole body.
// Measured in the same run against its floor, simdjson's own parse of the same document with a
// reused parser, together with the reading alone (parseJsonDocument) and the freeing of its value;
// the ratios are printed at the end.

#include <benchmark/benchmark.h>

#include <simdjson.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "Common/AdsView.h"
#include "platform/Json.h"
#include "tests/support/HttpTestServer.h"

namespace {

using test_support::HttpTestServer;
using Clock = HttpTestServer::Clock;

constexpr qsizetype mebibyte = 1024 * 1024;

// Medians in milliseconds, filled in by the benchmarks for the ratios printed at the end.
struct Medians {
    // Each stays empty until its benchmark reaches its end, so one that was filtered out or failed
    // early is told apart from a time of zero. printRatios relies on this.
    std::optional<double> simdjson, reading, freeing, callback;
} medians;

// Takes a copy, so sorting leaves the caller's samples in order. An even count gives the mean of
// the middle two: 3, 1, 10, 2 sorts to 1, 2, 3, 10 and yields 2.5. The list must not be empty,
// since there would be no middle element to read.
double medianOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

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
        // The 1 stands for the comma. It is counted for the first offer too, which has none, and
        // keeps the padding length below from going negative.
        if (text.size() + offer.size() + 1 + closing.size() > mebibyte) break;
        if (id > 0) text += ',';
        text += offer;
    }
    // Spaces before the closing brackets are plain JSON whitespace, so the text stays valid at the
    // exact size: with 1048500 bytes written, 1048576 - 1048500 - 2 gives 74 spaces.
    text += QByteArray(mebibyte - text.size() - closing.size(), ' ') + closing;
    return text;
}

struct Target {
    void jsonDataReturn(const nlohmann::json* value, const std::shared_ptr<AsyncAdData>&) {
        // The clock is read before anything else, so the callback's own work stays out of the
        // latency.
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
        // Without the reset, the time left from the previous reply could satisfy the wait below
        // and be subtracted from the new callback time.
        lastByte.reset();
        auto target = std::make_shared<Target>();
        AsyncAdData::initWithUrl(url)->initWithCallBack(target, &Target::jsonDataReturn);
        // The subtraction needs both times, so the loop runs until both are set, whichever comes
        // first. WaitForMoreEvents sleeps until there is an event instead of spinning.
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
    // Empty when the very first reply failed. medians.callback then stays unset and printRatios
    // leaves its line out.
    if (seconds.empty()) return;
    medians.callback = medianOf(seconds) * 1000.0;
    state.counters["median_ms"] = *medians.callback;
    state.counters["body_bytes"] = static_cast<double>(body.size());
}

// The floor: simdjson's DOM parse of the same bytes, already padded, with a parser kept warm.
void SimdjsonParse1MiB(benchmark::State& state) {
    const QByteArray body = offersReply();
    // simdjson may read a little past the end of its input, so this copy adds the padding it
    // needs, outside the timed part.
    const simdjson::padded_string padded(body.constData(), static_cast<std::size_t>(body.size()));
    // Declared outside the loop so that its buffers are reused from one iteration to the next.
    simdjson::dom::parser parser;
    std::vector<double> milliseconds;
    for (auto _ : state) {
        const auto start = Clock::now();
        simdjson::dom::element root;
        const auto error = parser.parse(padded).get(root);
        // Keeps the compiler from dropping a parse whose result is otherwise unused.
        benchmark::DoNotOptimize(root);
        const std::chrono::duration<double, std::milli> took = Clock::now() - start;
        if (error != simdjson::SUCCESS) {
            state.SkipWithError("simdjson did not read the document");
            return;
        }
        milliseconds.push_back(took.count());
        // SetIterationTime takes seconds: 0.5 ms is passed as 0.0005.
        state.SetIterationTime(took.count() / 1000.0);
    }
    medians.simdjson = medianOf(milliseconds);
    state.counters["median_ms"] = *medians.simdjson;
}

// Ours alone: from the bytes to the owned value, and then freeing it.
void ParseJsonDocument1MiB(benchmark::State& state) {
    const QByteArray body = offersReply();
    // A view without a copy, so body has to outlive the loop.
    const std::string_view bytes(body.constData(), static_cast<std::size_t>(body.size()));
    std::vector<double> reading, freeing;
    for (auto _ : state) {
        const auto start = Clock::now();
        auto value = platform::parseJsonDocument(bytes);
        const auto read = Clock::now();
        if (!value) {
            state.SkipWithError("the document did not read");
            return;
        }
        // Destroys the value between the two clock readings, which gives freeing its own figure
        // apart from reading.
        value.reset();
        const auto freed = Clock::now();
        reading.push_back(std::chrono::duration<double, std::milli>(read - start).count());
        freeing.push_back(std::chrono::duration<double, std::milli>(freed - read).count());
        // Only the reading counts as the iteration's time; freeing shows up in its own counter.
        state.SetIterationTime(reading.back() / 1000.0);
    }
    medians.reading = medianOf(reading);
    medians.freeing = medianOf(freeing);
    state.counters["median_ms"] = *medians.reading;
    state.counters["free_median_ms"] = *medians.freeing;
}

// Manual time makes the library report what SetIterationTime was given. With 200 samples, the
// median is the mean of the 100th and 101st in sorted order.
BENCHMARK(SimdjsonParse1MiB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(ParseJsonDocument1MiB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(LastByteToCallback1MiB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

void printRatios() {
    // Every ratio divides by the floor, so nothing is printed if the simdjson benchmark did not
    // complete.
    if (!medians.simdjson) return;
    const double floor = *medians.simdjson;
    std::printf("\nFloor: simdjson DOM parse of the 1 MiB document, median %.3f ms\n", floor);
    if (medians.reading) {
        std::printf("parseJsonDocument: %.3f ms = %.2fx the floor (freeing the value: %.3f ms)\n",
                    *medians.reading, *medians.reading / floor, medians.freeing.value_or(0.0));
    }
    if (medians.callback) {
        std::printf("last byte to callback: %.3f ms = %.2fx the floor\n", *medians.callback,
                    *medians.callback / floor);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Has to exist before the benchmarks run, because the callback benchmark turns its event loop.
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printRatios();
    return 0;
}
