#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <cstddef>
#include <memory>
#include <utility>

namespace platform {

// The HTTP URL-loading facility: asynchronous GET requests over one shared network access
// manager, on the main thread.
//
// Events reach the receiver on later passes of the main run loop, never from within the call that
// starts a request, in this order: at most one response, before any data; the body as chunks in
// arrival order; then exactly one of end or failure, after which nothing more. A followed redirect
// gives no response of its own: the one response is that of the final address. An HTTP error
// status (404, 500...) is a response like any other, followed by its body and the end.
//
// The transfer itself begins on a later pass too, and, while a window is waiting for its first
// frame, only once that frame has been painted.
//
// The time-out covers the whole request, from start to the last byte: a server that keeps sending
// slowly still times out at the interval. It is reported as a failure (UrlError::TimedOut).

// How a request may use a response cache, if the manager has one.
enum class UrlCachePolicy {
    UseProtocolCachePolicy,        // the protocol's own caching rules (the default)
    ReloadIgnoringLocalCacheData,  // always the network
    ReturnCacheDataElseLoad,       // the cache, even if stale; else the network
    ReturnCacheDataDontLoad,       // the cache only; fails when there is nothing stored
};

struct UrlRequest {
    QUrl url;
    UrlCachePolicy cachePolicy = UrlCachePolicy::UseProtocolCachePolicy;
    double timeoutInterval = 60.0;  // seconds, for the whole request; <= 0 means none
    // Also reads file: URLs (for a library's own resources; never for an address from outside).
    // A file's response has no status (0); a missing or unreadable file is a failure.
    bool allowsLocalFiles = false;
    // The most body bytes the request takes; negative means no bound. Past it, or as soon as the
    // response announces a longer body, the request stops with UrlError::ResponseTooLarge.
    qint64 maximumBodyLength = -1;
};

struct UrlResponse {
    QUrl url;  // after redirects
    int statusCode = 0;
    QByteArray mimeType;
    qint64 expectedContentLength = -1;  // -1 when the server did not say
    QList<std::pair<QByteArray, QByteArray>> headers;
};

struct UrlError {
    enum Code {
        BadUrl,                 // invalid URL
        UnsupportedUrl,         // not http or https
        TimedOut,               // the request's time-out interval passed
        CannotFindHost,         // host name lookup failed
        CannotConnectToHost,    // refused or unreachable
        NetworkConnectionLost,  // the connection broke, also in the middle of the body
        SecureConnectionFailed,
        TooManyRedirects,
        ResponseTooLarge,  // the body passed the request's maximumBodyLength
        Unknown,
    };
    Code code = Unknown;
    QString description;
};

class UrlConnection;

// The receiver of one request's events. Every operation has an empty default.
class UrlConnectionDelegate {
public:
    virtual ~UrlConnectionDelegate() = default;
    virtual void connectionDidReceiveResponse(UrlConnection& /*connection*/,
                                              const UrlResponse& /*response*/) {}
    virtual void connectionDidReceiveData(UrlConnection& /*connection*/,
                                          const QByteArray& /*chunk*/) {}
    virtual void connectionDidFinishLoading(UrlConnection& /*connection*/) {}
    virtual void connectionDidFailWithError(UrlConnection& /*connection*/,
                                            const UrlError& /*error*/) {}
};

// One running GET. The facility keeps the connection, and the connection its receiver, from
// start() until the end or the failure has been delivered or the request was cancelled; so
// dropping every reference of one's own during a request is fine, and the receiver stays alive
// through the end or failure event. The receiver is released after its end or failure handler
// has returned.
class UrlConnection : public std::enable_shared_from_this<UrlConnection> {
public:
    // Starts `request`. Never fails here: a URL that cannot be loaded gives a failure event.
    // A null receiver sends the request and ignores the reply.
    static std::shared_ptr<UrlConnection> start(const UrlRequest& request,
                                                std::shared_ptr<UrlConnectionDelegate> receiver);

    ~UrlConnection();
    UrlConnection(const UrlConnection&) = delete;
    UrlConnection& operator=(const UrlConnection&) = delete;

    // Stops the request and releases the receiver; no event follows, not even one already due.
    // Cancelling again, or after the end or failure, does nothing.
    void cancel();

    const UrlRequest& originalRequest() const { return request_; }
    // True from start() until the end or failure has been delivered or the request cancelled.
    bool isRunning() const;

    // Connections alive in the process; for leak checks.
    static std::size_t liveCount();

private:
    struct StartTag {
        explicit StartTag() = default;
    };
    class Private;

public:
    // Only through start(): the tag cannot be named outside.
    UrlConnection(const UrlRequest& request, StartTag);

private:
    UrlRequest request_;
    std::unique_ptr<Private> d_;
};

// Sends a GET for `url` with the default request settings and ignores the reply and any failure;
// everything is released once the request has ended. Returns false, sending nothing, when `url`
// is not a valid http or https URL.
bool sendAsynchronousGet(const QUrl& url);

}  // namespace platform
