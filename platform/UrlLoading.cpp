#include "platform/UrlLoading.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <variant>

#include "platform/Deferred.h"

namespace platform {

namespace {

std::size_t liveConnections = 0;

QNetworkAccessManager& sharedManager() {
    // Owned by the application object, so it goes before Qt shuts down.
    static QPointer<QNetworkAccessManager> manager;
    if (!manager) manager = new QNetworkAccessManager(QCoreApplication::instance());
    return *manager;
}

QNetworkRequest::CacheLoadControl cacheLoadControl(UrlCachePolicy policy) {
    switch (policy) {
        case UrlCachePolicy::UseProtocolCachePolicy:
            return QNetworkRequest::PreferNetwork;
        case UrlCachePolicy::ReloadIgnoringLocalCacheData:
            return QNetworkRequest::AlwaysNetwork;
        case UrlCachePolicy::ReturnCacheDataElseLoad:
            return QNetworkRequest::PreferCache;
        case UrlCachePolicy::ReturnCacheDataDontLoad:
            return QNetworkRequest::AlwaysCache;
    }
    return QNetworkRequest::PreferNetwork;
}

// Qt turns a status of 400 or more into one of these errors; for us the status is just part of
// the response.
bool isHttpStatusError(QNetworkReply::NetworkError error) {
    switch (error) {
        case QNetworkReply::ProtocolInvalidOperationError:
        case QNetworkReply::AuthenticationRequiredError:
        case QNetworkReply::ProxyAuthenticationRequiredError:
        case QNetworkReply::ContentAccessDenied:
        case QNetworkReply::ContentNotFoundError:
        case QNetworkReply::ContentOperationNotPermittedError:
        case QNetworkReply::ContentConflictError:
        case QNetworkReply::ContentGoneError:
        case QNetworkReply::UnknownContentError:
        case QNetworkReply::InternalServerError:
        case QNetworkReply::OperationNotImplementedError:
        case QNetworkReply::ServiceUnavailableError:
        case QNetworkReply::UnknownServerError:
            return true;
        default:
            return false;
    }
}

UrlError::Code errorCode(QNetworkReply::NetworkError error) {
    switch (error) {
        case QNetworkReply::HostNotFoundError:
            return UrlError::CannotFindHost;
        case QNetworkReply::ConnectionRefusedError:
        case QNetworkReply::TimeoutError:
        case QNetworkReply::NetworkSessionFailedError:
        case QNetworkReply::TemporaryNetworkFailureError:
        case QNetworkReply::ProxyConnectionRefusedError:
        case QNetworkReply::ProxyNotFoundError:
            return UrlError::CannotConnectToHost;
        case QNetworkReply::RemoteHostClosedError:
        case QNetworkReply::ProxyConnectionClosedError:
        case QNetworkReply::ProtocolFailure:
            return UrlError::NetworkConnectionLost;
        case QNetworkReply::SslHandshakeFailedError:
            return UrlError::SecureConnectionFailed;
        case QNetworkReply::TooManyRedirectsError:
        case QNetworkReply::InsecureRedirectError:
            return UrlError::TooManyRedirects;
        case QNetworkReply::ProtocolUnknownError:
            return UrlError::UnsupportedUrl;
        default:
            return UrlError::Unknown;
    }
}

std::optional<UrlError> unloadableUrlError(const QUrl& url, bool allowsLocalFiles = false) {
    if (!url.isValid() || url.isRelative()) {
        return UrlError{UrlError::BadUrl, QStringLiteral("Invalid URL")};
    }
    const QString scheme = url.scheme().toLower();
    if (allowsLocalFiles && url.isLocalFile()) return std::nullopt;
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        return UrlError{UrlError::UnsupportedUrl, QStringLiteral("Unsupported URL scheme")};
    }
    if (url.host().isEmpty()) return UrlError{UrlError::BadUrl, QStringLiteral("URL has no host")};
    return std::nullopt;
}

UrlResponse responseOf(const QNetworkReply& reply) {
    UrlResponse response;
    response.url = reply.url();
    response.statusCode = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.mimeType =
        reply.header(QNetworkRequest::ContentTypeHeader).toByteArray().split(';').first().trimmed();
    const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid()) response.expectedContentLength = length.toLongLong();
    for (const auto& [name, value] : reply.rawHeaderPairs()) response.headers.append({name, value});
    return response;
}

bool hasStatus(const QNetworkReply& reply) {
    return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
}

// Headers of a redirect that Qt will follow: its own response is not the one we report.
bool isFollowedRedirect(const QNetworkReply& reply) {
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool redirectStatus = status == 301 || status == 302 || status == 303 || status == 305 ||
                                status == 307 || status == 308;
    const auto policy = reply.request().attribute(QNetworkRequest::RedirectPolicyAttribute);
    return redirectStatus && reply.hasRawHeader("Location") &&
           policy.toInt() != QNetworkRequest::ManualRedirectPolicy;
}

struct ResponseEvent {
    UrlResponse response;
};
struct DataEvent {
    QByteArray chunk;
};
struct FinishEvent {};
struct FailureEvent {
    UrlError error;
};
using Event = std::variant<ResponseEvent, DataEvent, FinishEvent, FailureEvent>;

}  // namespace

// The Qt side of one connection: listens to the reply and the time-out timer, and queues each
// event for a later pass of the main loop. The connection's owner may drop it at any time, so a
// queued event only holds it weakly.
class UrlConnection::Private : public QObject {
public:
    explicit Private(UrlConnection& owner) : owner_(owner) {}
    ~Private() override { detachReply(); }

    void begin(const UrlRequest& request);
    void cancel();
    bool running() const { return running_; }

    std::shared_ptr<UrlConnectionDelegate> receiver;
    std::shared_ptr<UrlConnection> self;  // the facility's hold while running

private:
    void queue(Event event);
    void deliver(Event& event);
    void queueResponseOnce();
    void onFinished();
    void onTimeout();
    void onTooLarge();
    bool announcesTooLongBody() const;
    void detachReply();

    UrlConnection& owner_;
    QPointer<QNetworkReply> reply_;
    QTimer timeout_;
    qint64 maximumBodyLength_ = -1;
    qint64 bodyLength_ = 0;       // body bytes taken from Qt so far
    bool running_ = true;         // until the end or failure is delivered, or cancel
    bool transportDone_ = false;  // the last event is queued; Qt has nothing more to say
    bool responseQueued_ = false;
};

void UrlConnection::Private::begin(const UrlRequest& request) {
    if (auto error = unloadableUrlError(request.url, request.allowsLocalFiles)) {
        transportDone_ = true;
        queue(FailureEvent{*error});
        return;
    }
    QNetworkRequest networkRequest(request.url);
    networkRequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                                cacheLoadControl(request.cachePolicy));
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                QNetworkRequest::NoLessSafeRedirectPolicy);
    // Qt's own transfer time-out counts inactivity; ours covers the whole request.
    networkRequest.setTransferTimeout(0);
    maximumBodyLength_ = request.maximumBodyLength;
    reply_ = sharedManager().get(networkRequest);

    connect(reply_, &QNetworkReply::metaDataChanged, this, [this] {
        if (!hasStatus(*reply_) || isFollowedRedirect(*reply_)) return;
        if (announcesTooLongBody()) return onTooLarge();
        queueResponseOnce();
    });
    connect(reply_, &QNetworkReply::readyRead, this, [this] {
        if (announcesTooLongBody()) return onTooLarge();
        queueResponseOnce();
        QByteArray chunk = reply_->readAll();
        bodyLength_ += chunk.size();
        if (maximumBodyLength_ >= 0 && bodyLength_ > maximumBodyLength_) return onTooLarge();
        if (!chunk.isEmpty()) queue(DataEvent{std::move(chunk)});
    });
    connect(reply_, &QNetworkReply::finished, this, &Private::onFinished);

    if (request.timeoutInterval > 0.0) {
        constexpr double longest = std::numeric_limits<int>::max();
        const double milliseconds = std::min(request.timeoutInterval * 1000.0, longest);
        timeout_.setSingleShot(true);
        timeout_.setTimerType(Qt::PreciseTimer);
        timeout_.setInterval(std::chrono::milliseconds(std::llround(milliseconds)));
        connect(&timeout_, &QTimer::timeout, this, &Private::onTimeout);
        timeout_.start();
    }
}

void UrlConnection::Private::queueResponseOnce() {
    if (responseQueued_ || !reply_) return;
    responseQueued_ = true;
    queue(ResponseEvent{responseOf(*reply_)});
}

void UrlConnection::Private::onFinished() {
    if (transportDone_ || !reply_) return;
    const QNetworkReply::NetworkError error = reply_->error();
    const bool gotResponse = hasStatus(*reply_);
    if (gotResponse && announcesTooLongBody()) return onTooLarge();
    if (gotResponse) queueResponseOnce();
    QByteArray rest = reply_->readAll();
    bodyLength_ += rest.size();
    if (maximumBodyLength_ >= 0 && bodyLength_ > maximumBodyLength_) return onTooLarge();
    if (!rest.isEmpty()) queue(DataEvent{std::move(rest)});
    if (error == QNetworkReply::NoError || (gotResponse && isHttpStatusError(error))) {
        queue(FinishEvent{});
    } else {
        queue(FailureEvent{UrlError{errorCode(error), reply_->errorString()}});
    }
    transportDone_ = true;
    timeout_.stop();
    detachReply();
}

void UrlConnection::Private::onTimeout() {
    if (transportDone_) return;
    transportDone_ = true;
    detachReply();
    queue(FailureEvent{UrlError{UrlError::TimedOut, QStringLiteral("The request timed out")}});
}

bool UrlConnection::Private::announcesTooLongBody() const {
    if (maximumBodyLength_ < 0 || !reply_) return false;
    bool known = false;
    const qint64 announced =
        reply_->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    return known && announced > maximumBodyLength_;
}

void UrlConnection::Private::onTooLarge() {
    if (transportDone_) return;
    transportDone_ = true;
    timeout_.stop();
    // We are inside one of the reply's own signals, which Qt does not let us abort from; the
    // reply stops on the next pass, and no more of it reaches us meanwhile.
    if (QNetworkReply* reply = reply_) {
        reply_ = nullptr;
        reply->disconnect(this);
        QTimer::singleShot(0, reply, [reply] {
            if (reply->isRunning()) reply->abort();
            reply->deleteLater();
        });
    }
    queue(FailureEvent{UrlError{UrlError::ResponseTooLarge,
                                QStringLiteral("The response is larger than allowed")}});
}

void UrlConnection::Private::detachReply() {
    if (!reply_) return;
    QNetworkReply* reply = reply_;
    reply_ = nullptr;
    // abort() emits finished() synchronously; nothing of it may reach us.
    reply->disconnect(this);
    if (reply->isRunning()) reply->abort();
    reply->deleteLater();
}

void UrlConnection::Private::cancel() {
    if (!running_) return;
    running_ = false;
    transportDone_ = true;
    timeout_.stop();
    detachReply();
    // The receiver and then this connection may go here; keep the order and touch nothing after.
    auto keepUntilReturn = std::move(self);
    receiver.reset();
}

void UrlConnection::Private::queue(Event event) {
    // Posted to the application object, not to this one: delivering may destroy the connection.
    performLater([weakOwner = owner_.weak_from_this(), event = std::move(event)]() mutable {
        if (auto owner = weakOwner.lock()) owner->d_->deliver(event);
    });
}

void UrlConnection::Private::deliver(Event& event) {
    if (!running_) return;
    // Kept alive past the handler, even if it drops every reference of its own.
    const std::shared_ptr<UrlConnectionDelegate> target = receiver;
    if (auto* response = std::get_if<ResponseEvent>(&event)) {
        if (target) target->connectionDidReceiveResponse(owner_, response->response);
    } else if (auto* data = std::get_if<DataEvent>(&event)) {
        if (target) target->connectionDidReceiveData(owner_, data->chunk);
    } else {
        // The last event: the facility lets go of the receiver and the connection once the
        // handler has returned; the receiver first, since it may still use the connection.
        running_ = false;
        auto keepConnection = std::move(self);
        auto keepReceiver = std::move(receiver);
        if (auto* failure = std::get_if<FailureEvent>(&event)) {
            if (target) target->connectionDidFailWithError(owner_, failure->error);
        } else if (target) {
            target->connectionDidFinishLoading(owner_);
        }
    }
}

UrlConnection::UrlConnection(const UrlRequest& request, StartTag)
    : request_(request), d_(std::make_unique<Private>(*this)) {
    ++liveConnections;
}

UrlConnection::~UrlConnection() {
    --liveConnections;
}

std::shared_ptr<UrlConnection> UrlConnection::start(
    const UrlRequest& request, std::shared_ptr<UrlConnectionDelegate> receiver) {
    auto connection = std::make_shared<UrlConnection>(request, StartTag{});
    connection->d_->receiver = std::move(receiver);
    connection->d_->self = connection;
    connection->d_->begin(request);
    return connection;
}

void UrlConnection::cancel() {
    d_->cancel();
}

bool UrlConnection::isRunning() const {
    return d_->running();
}

std::size_t UrlConnection::liveCount() {
    return liveConnections;
}

bool sendAsynchronousGet(const QUrl& url) {
    if (unloadableUrlError(url)) return false;
    UrlConnection::start(UrlRequest{url}, nullptr);
    return true;
}

}  // namespace platform
