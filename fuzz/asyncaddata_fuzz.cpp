// Feeds arbitrary reply bodies through the end of a request: the body arrives in chunks after a
// response, then the GET ends or fails, and the request object decodes, reads and calls back.
// Checks what must hold for any body, beyond not crashing.

#include <QByteArray>
#include <QStringDecoder>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>

#include "Common/AdsView.h"
#include "platform/Json.h"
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

}  // namespace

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
    return 0;
}
