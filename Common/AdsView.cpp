#include "Common/AdsView.h"

#include <QCoreApplication>
#include <QUrl>
#include <algorithm>
#include <string>
#include <string_view>

#include "AppSettings.h"
#include "platform/Deferred.h"
#include "platform/Device.h"
#include "platform/Json.h"
#include "platform/Random.h"
#include "platform/UrlOpener.h"
#include "platform/UrlText.h"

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

// The cross-promotion pop-up.

namespace {

// The process's one pop-up.
std::shared_ptr<AdsView> adsView;

QString serverBase() {
    return AppSettings::current().serverBase;
}

// The value of `key` in `object` when it has the wanted type; a value of another type counts as
// missing.
const nlohmann::json* member(const nlohmann::json& object, const char* key,
                             bool (nlohmann::json::*hasType)() const noexcept) {
    if (!object.is_object()) return nullptr;
    const auto found = object.find(key);
    if (found == object.end() || !((*found).*hasType)()) return nullptr;
    return &*found;
}

QString textOf(const nlohmann::json& object, const char* key) {
    const nlohmann::json* value = member(object, key, &nlohmann::json::is_string);
    return value ? QString::fromStdString(value->get_ref<const std::string&>()) : QString();
}

// A non-empty array of objects, or null.
const nlohmann::json* arrayOfObjects(const nlohmann::json& reply, const char* key) {
    const nlohmann::json* array = member(reply, key, &nlohmann::json::is_array);
    if (!array || array->empty()) return nullptr;
    for (const nlohmann::json& element : *array) {
        if (!element.is_object()) return nullptr;
    }
    return array;
}

// A text as a boolean: after leading white space, an optional sign and leading zeros, it must
// begin with Y, y, T, t or a digit from 1 to 9.
bool textReadsTrue(const QString& text) {
    qsizetype at = 0;
    while (at < text.size() && text[at].isSpace()) ++at;
    if (at < text.size() && (text[at] == u'+' || text[at] == u'-')) ++at;
    while (at < text.size() && text[at] == u'0') ++at;
    if (at == text.size()) return false;
    const QChar first = text[at];
    return first == u'Y' || first == u'y' || first == u'T' || first == u't' ||
           (first >= u'1' && first <= u'9');
}

// The campaign switch; missing, null, arrays and objects read as false.
bool isActive(const nlohmann::json& status) {
    const auto found = status.find("isActive");
    if (found == status.end()) return false;
    if (found->is_boolean()) return found->get<bool>();
    if (found->is_number_unsigned()) return found->get<std::uint64_t>() != 0;
    if (found->is_number_integer()) return found->get<std::int64_t>() != 0;
    if (found->is_number_float()) return found->get<double>() != 0.0;
    if (found->is_string()) {
        return textReadsTrue(QString::fromStdString(found->get_ref<const std::string&>()));
    }
    return false;
}

// Whether the application of an offer is installed: only a valid "urlScheme" URL can say so.
bool isInstalled(const nlohmann::json& offer) {
    const nlohmann::json* scheme = member(offer, "urlScheme", &nlohmann::json::is_string);
    if (!scheme) return false;
    const auto url =
        platform::urlWithString(QString::fromStdString(scheme->get_ref<const std::string&>()));
    return url && platform::canOpenUrl(*url);
}

// The offer's "id" as the reports carry it: a text unchanged, a number in decimal; nothing for
// a missing id.
QString idText(const nlohmann::json& offer) {
    const auto found = offer.find("id");
    if (found == offer.end()) return {};
    if (found->is_string()) return QString::fromStdString(found->get_ref<const std::string&>());
    if (found->is_number()) return QString::fromStdString(found->dump());
    return {};
}

bool isWebLink(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

}  // namespace

AdsView* AdsView::zuvAdView() {
    if (!adsView) {
        adsView = std::make_shared<AdsView>();
        adsView->initPopUp();
        // A widget must go before the application object: when the loop quits, or else first
        // thing in the application object's destruction.
        static const bool registered = [] {
            QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                             &AdsView::destroyZuvAdView);
            qAddPostRoutine(&AdsView::destroyZuvAdView);
            return true;
        }();
        Q_UNUSED(registered);
    }
    return adsView.get();
}

void AdsView::destroyZuvAdView() {
    if (!adsView) return;
    // A request still under way holds the pop-up as its target: stop it and let it go.
    if (std::shared_ptr<AsyncAdData> request = std::move(adsView->request_)) {
        if (const auto& connection = request->connection()) connection->cancel();
    }
    adsView.reset();
}

AdsView::AdsView() : platform::View(platform::Rect{}) {}

AdsView::~AdsView() = default;

void AdsView::initPopUp() {
    setPopStatus(PopStatusIdle);
    setDataArray({});
}

void AdsView::getZUVAdsForAppId(std::int32_t appId) {
    appsId_ = appId;
    if (popStatus() == PopStatusIdle) getPopUpAgain();
}

void AdsView::getPopUpAgain() {
    const int device = platform::isPadIdiom() ? 1 : 0;
    const QString text = QStringLiteral("%1/ads.php?applicationId=%2&device=%3")
                             .arg(serverBase(), QString::number(appsId_), QString::number(device));
    request_ = AsyncAdData::initWithUrl(text);
    request_->initWithCallBack(shared_from_this(), &AdsView::jsonDataReturn);
    setPopStatus(PopStatusWaiting);
}

void AdsView::jsonDataReturn(const nlohmann::json* reply,
                             const std::shared_ptr<AsyncAdData>& request) {
    // 1. The request has done its work.
    if (request_ == request) request_.reset();

    // 2 to 5: only a reply of the right shape, with the campaign on and offers, goes further.
    if (!reply || !reply->is_object() || reply->empty()) return;
    const nlohmann::json* status = arrayOfObjects(*reply, "status");
    if (!status || !isActive(status->front())) return;
    const nlohmann::json* ads = arrayOfObjects(*reply, "ads");
    if (!ads) return;

    // 6. The offers whose application is not installed.
    std::vector<nlohmann::json> candidates;
    for (const nlohmann::json& offer : *ads) {
        if (!isInstalled(offer)) candidates.push_back(offer);
    }

    // 7, 8.
    dataArray_.clear();
    if (candidates.empty()) return;

    // 9. One of them at random.
    const std::uint32_t r = platform::random32();
    const auto index = static_cast<std::size_t>(r % static_cast<std::uint32_t>(candidates.size()));
    dataArray_.push_back(std::move(candidates[index]));

    // 10. The alert; the platform keeps it.
    const nlohmann::json& offer = dataArray_.front();
    QString message = textOf(offer, "text");
    message.replace(QLatin1Char('@'), QLatin1Char('\n'));
    platform::AlertView::show(textOf(offer, "title"), message, weak_from_this(),
                              QStringLiteral("Later"), {QStringLiteral("YES")});

    // 11, 12.
    platform::performLater([this] { impressionUpdate(); }, this);
    setPopStatus(PopStatusIdle);
}

void AdsView::sendReport(const char* page) {
    if (dataArray_.empty()) return;
    const QString text = QStringLiteral("%1/%2?applicationId=%3&id=%4")
                             .arg(serverBase(), QLatin1String(page), QString::number(appsId_),
                                  idText(dataArray_.front()));
    // Sent as it stands; a text that makes no valid URL is not sent at all.
    if (const auto url = platform::urlWithString(text)) platform::sendAsynchronousGet(*url);
}

void AdsView::impressionUpdate() {
    sendReport("view.php");
}

void AdsView::alertViewClickedButtonAtIndex(platform::AlertView* /*alertView*/, int buttonIndex) {
    if (buttonIndex == 0) return;  // "Later"
    platform::performLater([this] { getItNow(); }, this);
}

void AdsView::getItNow() {
    sendReport("click.php");
    platform::performAfterDelay(
        0.2, [this] { gotoItune(); }, this);
}

void AdsView::gotoItune() {
    if (dataArray_.empty()) return;
    // Only a web link opens: a server must not start local programs or open local files.
    const auto url = platform::urlWithString(textOf(dataArray_.front(), "appLink"));
    if (url && isWebLink(*url)) platform::openUrl(*url);
}
