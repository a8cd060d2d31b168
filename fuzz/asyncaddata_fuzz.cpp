// Feeds arbitrary reply bodies through the end of a request: the body arrives in chunks after a
// response, then the GET ends or fails, and the request object decodes, reads and calls back.
// What it read then goes through the cross-promotion pop-up's reply handler. Checks what must
// hold for any body, beyond not crashing.

#include <QApplication>
#include <QByteArray>
#include <QStringDecoder>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>

#include "AppSettings.h"
#include "Common/AdsView.h"
#include "platform/AlertView.h"
#include "platform/Json.h"
#include "platform/Random.h"
#include "platform/UrlLoading.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

// Any reference will do: the request object ignores which connection reports.
platform::UrlConnection& someConnection() {
    static const auto connection = platform::UrlConnection::start(platform::UrlRequest{}, nullptr);
    return *connection;
}

bool qtFindsValidUtf8(std::string_view bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text =
        decoder(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return !decoder.hasError();
}

// The reading rules spelt out with nlohmann's own parser: strict UTF-8, no byte order mark, no
// NUL byte anywhere, at most maximumJsonNesting levels, an object or an array at the top.
std::optional<nlohmann::json> referenceReading(std::string_view text) {
    if (!qtFindsValidUtf8(text) || text.starts_with("\xEF\xBB\xBF")) return std::nullopt;
    if (text.find('\0') != std::string_view::npos) return std::nullopt;
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    if (deepest > platform::maximumJsonNesting) return std::nullopt;
    nlohmann::json value = nlohmann::json::parse(text.begin(), text.end(), nullptr, false, false);
    if (value.is_discarded() || !(value.is_object() || value.is_array())) return std::nullopt;
    return value;
}

std::vector<platform::AlertView*> standingAlerts() {
    std::vector<platform::AlertView*> alerts;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* alert = qobject_cast<platform::AlertView*>(widget);
        if (alert && alert->isVisible()) alerts.push_back(alert);
    }
    return alerts;
}

// The reply handler with `value`, from the state it has after asking for offers.
void throughThePopUp(const nlohmann::json* value, const std::shared_ptr<AsyncAdData>& request,
                     std::uint32_t randomNumber) {
    AdsView* popUp = AdsView::zuvAdView();
    popUp->setPopStatus(PopStatusWaiting);
    const std::vector<nlohmann::json> before = popUp->dataArray();
    platform::setRandomSource([randomNumber] { return randomNumber; });

    popUp->jsonDataReturn(value, request);

    const std::vector<platform::AlertView*> alerts = standingAlerts();
    check(alerts.size() <= 1);
    check(popUp->popStatus() == PopStatusWaiting || popUp->popStatus() == PopStatusIdle);
    check(popUp->dataArray().size() <= 1);
    if (alerts.empty()) {
        check(popUp->popStatus() == PopStatusWaiting);
        // Without an offer chosen, the earlier one stays or is gone.
        check(popUp->dataArray().empty() || popUp->dataArray() == before);
    } else {
        check(popUp->popStatus() == PopStatusIdle);
        check(popUp->dataArray().size() == 1);
        const nlohmann::json& offer = popUp->dataArray().front();
        check(offer.is_object());
        check(!alerts[0]->message().contains(QLatin1Char('@')));
        const auto title = offer.find("title");
        if (title != offer.end() && title->is_string()) {
            check(alerts[0]->title() == QString::fromStdString(title->get<std::string>()));
        } else {
            check(alerts[0]->title().isEmpty());
        }
        // Answered "Later": nothing more happens.
        alerts[0]->close();
    }
    // The queued impression runs (its GET fails on a closed loopback port); the alert goes.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    check(standingAlerts().empty());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication application(*argc, *argv);
    // Reports go nowhere: a loopback port that nothing listens on.
    AppSettings::current().serverBase = QStringLiteral("http://127.0.0.1:9/applications/zuvAds");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first byte shapes the delivery: chunk size and whether the GET ends or fails.
    const std::uint8_t shape = size > 0 ? data[0] : 0;
    const std::string_view body(reinterpret_cast<const char*>(data) + (size > 0 ? 1 : 0),
                                size > 0 ? size - 1 : 0);

    int calls = 0;
    std::optional<nlohmann::json> received;
    auto request = std::make_shared<AsyncAdData>();
    request->initWithCallBack(
        std::make_shared<int>(0),
        [&](void*, const nlohmann::json* value, const std::shared_ptr<AsyncAdData>& self) {
            ++calls;
            check(self.get() == request.get());
            if (value) received = *value;  // a receiver's own copy
        });

    auto& connection = someConnection();
    request->connectionDidReceiveResponse(connection, {});
    const std::size_t chunk = 1 + (shape & 0x3F);
    for (std::size_t at = 0; at < body.size(); at += chunk) {
        const std::string_view part = body.substr(at, chunk);
        request->connectionDidReceiveData(
            connection, QByteArray(part.data(), static_cast<qsizetype>(part.size())));
    }
    if (shape & 0x80) {
        request->connectionDidFailWithError(connection, {});
    } else {
        request->connectionDidFinishLoading(connection);
    }

    check(calls == 1);
    const bool validUtf8 = platform::isValidUtf8(body);
    check(validUtf8 == qtFindsValidUtf8(body));
    if (received) {
        check(validUtf8);
        check(received->is_object() || received->is_array());
        // What was read prints back to a text that reads as the same value.
        check(platform::parseJsonDocument(received->dump()) == received);
    }
    // The same value, or none, as the rules give with nlohmann's reading.
    check(platform::parseJsonDocument(body) == referenceReading(body));

    throughThePopUp(received ? &*received : nullptr, request, 2654435761u * shape);
    return 0;
}
