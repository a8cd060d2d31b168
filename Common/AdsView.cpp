#include "Common/AdsView.h"

#include <QUrl>
#include <algorithm>
#include <string_view>

#include "platform/Json.h"

namespace {

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool mayStandInUrl(unsigned char c) {
    if (c <= 0x20 || c >= 0x7F) return false;
    switch (c) {
        case '"':
        case '<':
        case '>':
        case '\\':
        case '^':
        case '`':
        case '{':
        case '|':
        case '}':
            return false;
        default:
            return true;
    }
}

}  // namespace

AsyncAdData::~AsyncAdData() {
    if (connection_) connection_->cancel();
    connection_.reset();
    recieveData_.reset();
    delegate_.reset();
}

std::shared_ptr<AsyncAdData> AsyncAdData::initWithUrl(const QString& urlText) {
    auto request = std::make_shared<AsyncAdData>();
    request->jsonParser(urlText);
    return request;
}

void AsyncAdData::initWithCallBack(std::shared_ptr<void> target, Callback callback) {
    setDelegate(std::move(target));
    setCallback(std::move(callback));
}

QByteArray AsyncAdData::percentEscaped(const QString& urlText) {
    static constexpr char hex[] = "0123456789ABCDEF";
    const QByteArray bytes = urlText.toUtf8();
    QByteArray escaped;
    escaped.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        const bool startsEscape = c == '%' && i + 2 < bytes.size() && isHexDigit(bytes[i + 1]) &&
                                  isHexDigit(bytes[i + 2]);
        if (mayStandInUrl(c) && (c != '%' || startsEscape)) {
            escaped.append(static_cast<char>(c));
        } else {
            escaped.append('%').append(hex[c >> 4]).append(hex[c & 0x0F]);
        }
    }
    return escaped;
}

void AsyncAdData::jsonParser(const QString& urlText) {
    const QString text = urlText;  // our own copy, gone once the GET has started
    const QUrl url(QString::fromLatin1(percentEscaped(text)), QUrl::StrictMode);
    platform::UrlRequest request;
    request.url = url;
    request.cachePolicy = platform::UrlCachePolicy::UseProtocolCachePolicy;
    request.timeoutInterval = timeoutInterval;
    request.maximumBodyLength = maximumReplyLength;
    setConnection(platform::UrlConnection::start(request, shared_from_this()));
}

void AsyncAdData::jsonReturn(const std::optional<QByteArray>& body) {
    std::optional<nlohmann::json> value;
    if (body) {
        const std::string_view bytes(body->constData(), static_cast<std::size_t>(body->size()));
        if (platform::isValidUtf8(bytes)) value = platform::parseJsonDocument(bytes);
    }
    if (!delegate_ || !callback_) return;
    // Our own reference for the call: the receiver may drop the one it holds.
    const std::shared_ptr<AsyncAdData> self = weak_from_this().lock();
    callback_(delegate_.get(), value ? &*value : nullptr, self);
}

void AsyncAdData::connectionDidReceiveResponse(platform::UrlConnection&,
                                               const platform::UrlResponse& response) {
    if (recieveData_) return;
    recieveData_.emplace();
    // Room for the announced body at once, rather than growing it chunk by chunk.
    if (response.expectedContentLength > 0) {
        recieveData_->reserve(std::min(response.expectedContentLength, maximumReplyLength));
    }
}

void AsyncAdData::connectionDidReceiveData(platform::UrlConnection&, const QByteArray& chunk) {
    if (recieveData_) recieveData_->append(chunk);
}

void AsyncAdData::connectionDidFinishLoading(platform::UrlConnection&) {
    jsonReturn(recieveData_);
}

void AsyncAdData::connectionDidFailWithError(platform::UrlConnection&,
                                             const platform::UrlError& error) {
    // A cut-off reply is no reply: its beginning may well hold a complete value.
    if (error.code == platform::UrlError::ResponseTooLarge) return jsonReturn(std::nullopt);
    jsonReturn(recieveData_);
}
