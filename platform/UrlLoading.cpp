#include "platform/UrlLoading.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <variant>

#include "platform/Deferred.h"
#include "platform/FirstFrame.h"
#include "platform/Log.h"
#include "platform/NetworkInterface.h"
#include "platform/PlatformModule.h"

namespace platform {

namespace {

std::size_t liveConnections = 0;

// Loaded once, with the first transfer; null when the module is missing or does not load.
NetworkInterface* network() {
    static NetworkInterface* const loaded = qobject_cast<NetworkInterface*>(
        loadPlatformModule(QStringLiteral(PLATFORM_NETWORK_MODULE_FILE),
                           QStringLiteral("URL loading: network module")));
    return loaded;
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

// One connection's side of its transfer: queues each of its events, and the time-out's, for a
// later pass of the main loop. The connection's owner may drop it at any time, so a queued event
// only holds it weakly.
class UrlConnection::Private : public QObject, public NetworkTransferReceiver {
public:
    explicit Private(UrlConnection& owner) : owner_(owner) {}

    void begin(const UrlRequest& request);
    void cancel();
    bool running() const { return running_; }

    std::shared_ptr<UrlConnectionDelegate> receiver;
    std::shared_ptr<UrlConnection> self;  // the facility's hold while running

private:
    void beginTransfer(const UrlRequest& request);
    void startTimeout(double seconds);
    void onTimeout();
    void queue(Event event);
    void deliver(Event& event);

    void transferReceivedResponse(const UrlResponse& response) override {
        queue(ResponseEvent{response});
    }
    void transferReceivedData(QByteArray chunk) override { queue(DataEvent{std::move(chunk)}); }
    void transferFinished() override {
        transportDone_ = true;
        timeout_.stop();
        queue(FinishEvent{});
    }
    void transferFailed(const UrlError& error) override {
        transportDone_ = true;
        timeout_.stop();
        queue(FailureEvent{error});
    }

    UrlConnection& owner_;
    QTimer timeout_;
    bool running_ = true;         // until the end or failure is delivered, or cancel
    bool transportDone_ = false;  // the last event is queued; the transfer has nothing more
    std::unique_ptr<NetworkTransfer> transfer_;  // last: it goes first
};

void UrlConnection::Private::begin(const UrlRequest& request) {
    if (auto error = unloadableUrlError(request.url, request.allowsLocalFiles)) {
        transportDone_ = true;
        queue(FailureEvent{*error});
        return;
    }
    // Events come on later passes anyway; the network (and a file read) waits until the first
    // frame is on the screen, so that starting a request at launch does not delay it.
    performAfterFirstFrame(
        [this, request] {
            if (!transportDone_) beginTransfer(request);
        },
        this);
    startTimeout(request.timeoutInterval);
}

void UrlConnection::Private::beginTransfer(const UrlRequest& request) {
    NetworkInterface* transport = network();
    if (transport == nullptr) {
        transferFailed(UrlError{UrlError::Unknown, QStringLiteral("URL loading is not available")});
        return;
    }
    transfer_ = transport->start(request, *this);
}

// From start(), not from the transfer's beginning: the time-out covers the whole request.
void UrlConnection::Private::startTimeout(double seconds) {
    if (seconds > 0.0) {
        constexpr double longest = std::numeric_limits<int>::max();
        const double milliseconds = std::min(seconds * 1000.0, longest);
        timeout_.setSingleShot(true);
        timeout_.setTimerType(Qt::PreciseTimer);
        timeout_.setInterval(std::chrono::milliseconds(std::llround(milliseconds)));
        connect(&timeout_, &QTimer::timeout, this, &Private::onTimeout);
        timeout_.start();
    }
}

void UrlConnection::Private::onTimeout() {
    if (transportDone_) return;
    transportDone_ = true;
    transfer_.reset();
    queue(FailureEvent{UrlError{UrlError::TimedOut, QStringLiteral("The request timed out")}});
}

void UrlConnection::Private::cancel() {
    if (!running_) return;
    running_ = false;
    transportDone_ = true;
    timeout_.stop();
    transfer_.reset();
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
