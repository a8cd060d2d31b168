// URL transfers over Qt Network, as a module that URL loading loads on first use.
#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <memory>
#include <utility>

#include "platform/NetworkInterface.h"

namespace platform {

namespace {

QNetworkAccessManager& sharedManager() {
    // Owned by the application object, so it goes before Qt shuts down.
    static QPointer<QNetworkAccessManager> manager;
    // The pointer clears itself when the application object deletes the manager, so a later
    // application object in the same process gets a new manager instead of a dangling one.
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
    // Reached only by a value outside the enumeration, which is treated like the protocol policy.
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
        // Anything else, such as a host not found or a broken connection, is a failure of the
        // transfer itself.
        default:
            return false;
    }
}

// Groups Qt's errors into the few codes that callers know. An unlisted error, NoError included,
// gives Unknown; onFinished() works the code out before it checks whether the transfer failed at
// all.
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
        // A redirect from https to plain http, refused under NoLessSafeRedirectPolicy, gets the
        // same code as a chain of redirects that is too long.
        case QNetworkReply::TooManyRedirectsError:
        case QNetworkReply::InsecureRedirectError:
            return UrlError::TooManyRedirects;
        case QNetworkReply::ProtocolUnknownError:
            return UrlError::UnsupportedUrl;
        default:
            return UrlError::Unknown;
    }
}

UrlResponse responseOf(const QNetworkReply& reply) {
    UrlResponse response;
    response.url = reply.url();
    response.statusCode = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Keeps what stands before the first semicolon: "text/html; charset=utf-8" becomes
    // "text/html". A missing header still splits into one empty element, so first() is valid.
    response.mimeType =
        reply.header(QNetworkRequest::ContentTypeHeader).toByteArray().split(';').first().trimmed();
    const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
    // Without a length header the field keeps the value that UrlResponse starts with.
    if (length.isValid()) response.expectedContentLength = length.toLongLong();
    for (const auto& [name, value] : reply.rawHeaderPairs()) response.headers.append({name, value});
    return response;
}

// A failure before any HTTP response, such as a host not found, leaves the attribute unset.
bool hasStatus(const QNetworkReply& reply) {
    return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
}

// Headers of a redirect that Qt will follow: its own response is not the one we report.
bool isFollowedRedirect(const QNetworkReply& reply) {
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool redirectStatus = status == 301 || status == 302 || status == 303 || status == 305 ||
                                status == 307 || status == 308;
    const auto policy = reply.request().attribute(QNetworkRequest::RedirectPolicyAttribute);
    // A 302 without a Location header leads nowhere, so it counts as the final response and is
    // reported.
    return redirectStatus && reply.hasRawHeader("Location") &&
           policy.toInt() != QNetworkRequest::ManualRedirectPolicy;
}

// One GET over the shared manager, reporting to its receiver as Qt reports to it.
class QtTransfer : public QObject, public NetworkTransfer {
public:
    QtTransfer(const UrlRequest& request, NetworkTransferReceiver& receiver)
        : receiver_(receiver), maximumBodyLength_(request.maximumBodyLength) {
        QNetworkRequest networkRequest(request.url);
        networkRequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                                    cacheLoadControl(request.cachePolicy));
        networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                    QNetworkRequest::NoLessSafeRedirectPolicy);
        // Qt's own transfer time-out counts inactivity; the caller's covers the whole request.
        networkRequest.setTransferTimeout(0);
        reply_ = sharedManager().get(networkRequest);

        // May fire more than once, as for a 302 followed by a 200: the first is passed over and
        // the second reported. A length above the limit ends the transfer here, before the
        // receiver hears of a response.
        connect(reply_, &QNetworkReply::metaDataChanged, this, [this] {
            if (!hasStatus(*reply_) || isFollowedRedirect(*reply_)) return;
            if (announcesTooLongBody()) return onTooLarge();
            reportResponseOnce();
        });
        // The receiver must get the response ahead of the first bytes, so it is reported here too
        // in case metaDataChanged has not done so.
        connect(reply_, &QNetworkReply::readyRead, this, [this] {
            if (announcesTooLongBody()) return onTooLarge();
            reportResponseOnce();
            QByteArray chunk = reply_->readAll();
            bodyLength_ += chunk.size();
            // The count includes the chunk at hand, which is dropped if it crosses the limit. With
            // a limit of 10, chunks of 6 and 6 deliver the first and fail at 12; exactly 10 bytes
            // pass.
            if (maximumBodyLength_ >= 0 && bodyLength_ > maximumBodyLength_) return onTooLarge();
            if (!chunk.isEmpty()) receiver_.transferReceivedData(std::move(chunk));
        });
        connect(reply_, &QNetworkReply::finished, this, &QtTransfer::onFinished);
    }
    // Destroying the transfer cancels it without a report to the receiver.
    ~QtTransfer() override { detachReply(); }

private:
    void reportResponseOnce() {
        if (responseReported_ || !reply_) return;
        responseReported_ = true;
        receiver_.transferReceivedResponse(responseOf(*reply_));
    }

    // Takes what is left after the last readyRead and reports the end once. The receiver sees
    // response, data and outcome in that order, and the limit covers the rest of the body as well.
    void onFinished() {
        if (done_ || !reply_) return;
        const QNetworkReply::NetworkError error = reply_->error();
        const bool gotResponse = hasStatus(*reply_);
        if (gotResponse && announcesTooLongBody()) return onTooLarge();
        if (gotResponse) reportResponseOnce();
        QByteArray rest = reply_->readAll();
        bodyLength_ += rest.size();
        if (maximumBodyLength_ >= 0 && bodyLength_ > maximumBodyLength_) return onTooLarge();
        if (!rest.isEmpty()) receiver_.transferReceivedData(std::move(rest));
        done_ = true;
        // Copied now, because the error text comes from the reply, which detachReply() lets go.
        const UrlError failure{errorCode(error), reply_->errorString()};
        detachReply();
        // With a status present, an HTTP error is still a completed transfer: a 404 arrives as
        // ContentNotFoundError and ends in transferFinished(), the 404 being in the response
        // already reported. The same error without a status is a failure.
        if (error == QNetworkReply::NoError || (gotResponse && isHttpStatusError(error))) {
            receiver_.transferFinished();
        } else {
            receiver_.transferFailed(failure);
        }
    }

    // A negative limit means no limit. A missing or unreadable length leaves `known` false, so
    // such a body is caught only by the running count in bodyLength_.
    bool announcesTooLongBody() const {
        if (maximumBodyLength_ < 0 || !reply_) return false;
        bool known = false;
        const qint64 announced =
            reply_->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        return known && announced > maximumBodyLength_;
    }

    void onTooLarge() {
        if (done_) return;
        done_ = true;
        // We are inside one of the reply's own signals, which Qt does not let us abort from; the
        // reply stops on the next pass, and no more of it reaches us meanwhile.
        if (QNetworkReply* reply = reply_) {
            reply_ = nullptr;
            reply->disconnect(this);
            // The reply is the timer's context, so the call is dropped if the reply is deleted
            // first.
            QTimer::singleShot(0, reply, [reply] {
                if (reply->isRunning()) reply->abort();
                reply->deleteLater();
            });
        }
        receiver_.transferFailed(UrlError{UrlError::ResponseTooLarge,
                                          QStringLiteral("The response is larger than allowed")});
    }

    void detachReply() {
        if (!reply_) return;
        QNetworkReply* reply = reply_;
        reply_ = nullptr;
        // abort() emits finished() synchronously; nothing of it may reach us.
        reply->disconnect(this);
        if (reply->isRunning()) reply->abort();
        // Deletion is deferred because onFinished() comes here from inside the reply's own
        // finished() signal.
        reply->deleteLater();
    }

    // Held by reference, so the receiver must outlive the transfer.
    NetworkTransferReceiver& receiver_;
    QPointer<QNetworkReply> reply_;
    qint64 maximumBodyLength_ = -1;
    qint64 bodyLength_ = 0;  // body bytes taken from Qt so far
    bool done_ = false;      // finished or failed has been reported
    bool responseReported_ = false;
};

class NetworkModule : public QObject, public NetworkInterface {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID BATTERY_NETWORK_INTERFACE_IID)
    Q_INTERFACES(platform::NetworkInterface)

public:
    // The request starts in the constructor. The caller owns the result, and letting it go cancels
    // the transfer.
    std::unique_ptr<NetworkTransfer> start(const UrlRequest& request,
                                           NetworkTransferReceiver& receiver) override {
        return std::make_unique<QtTransfer>(request, receiver);
    }
};

}  // namespace

}  // namespace platform

#include "NetworkModule.moc"
