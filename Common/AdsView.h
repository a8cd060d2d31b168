#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "platform/AlertView.h"
#include "platform/UrlLoading.h"
#include "platform/View.h"

// One GET for a URL text whose body is read as JSON and handed, with the request object itself,
// to an operation of a target. It knows nothing of what the reply means.
//
// Use: `auto request = AsyncAdData::initWithUrl(text);` (the GET is under way), then, before
// returning to the main loop, `request->initWithCallBack(target, &Target::operation);`. The reply
// comes exactly once, on a later pass of the main loop, also when the GET fails. The URL-loading
// facility holds the object until that callback has returned, so its receiver may drop its own
// reference inside it. The object holds its target until it is destroyed.
class AsyncAdData final : public platform::UrlConnectionDelegate,
                          public std::enable_shared_from_this<AsyncAdData> {
public:
    // The parsed reply (null when there is none) and the request object. The value lives until
    // the callback returns; copy what you keep.
    using Callback = std::function<void(void* target, const nlohmann::json* value,
                                        const std::shared_ptr<AsyncAdData>& request)>;

    static constexpr double timeoutInterval = 20.0;
    // Far above any offers document; a reply past it is cut off and gives no value.
    static constexpr qint64 maximumReplyLength = 4 * 1024 * 1024;

    // Always owned through std::shared_ptr (jsonParser needs it).
    AsyncAdData() = default;
    ~AsyncAdData() override;
    AsyncAdData(const AsyncAdData&) = delete;
    AsyncAdData& operator=(const AsyncAdData&) = delete;

    // Creates the object and starts the GET for `urlText` at once.
    static std::shared_ptr<AsyncAdData> initWithUrl(const QString& urlText);

    // Without a target no callback is made.
    void initWithCallBack(std::shared_ptr<void> target, Callback callback);
    // The usual form: `operation` is called on `target`.
    template <class Target>
    void initWithCallBack(std::shared_ptr<Target> target,
                          void (Target::*operation)(const nlohmann::json*,
                                                    const std::shared_ptr<AsyncAdData>&)) {
        initWithCallBack(std::shared_ptr<void>(std::move(target)),
                         [operation](void* object, const nlohmann::json* value,
                                     const std::shared_ptr<AsyncAdData>& request) {
                             (static_cast<Target*>(object)->*operation)(value, request);
                         });
    }

    // Builds the GET for `urlText` and starts it with this object as its receiver.
    void jsonParser(const QString& urlText);
    // Decodes `body` as UTF-8, reads it as JSON and makes the callback; the end and the failure
    // of the GET both come here.
    void jsonReturn(const std::optional<QByteArray>& body);

    // The receiver of the GET's events.
    void connectionDidReceiveResponse(platform::UrlConnection& connection,
                                      const platform::UrlResponse& response) override;
    void connectionDidReceiveData(platform::UrlConnection& connection,
                                  const QByteArray& chunk) override;
    void connectionDidFinishLoading(platform::UrlConnection& connection) override;
    void connectionDidFailWithError(platform::UrlConnection& connection,
                                    const platform::UrlError& error) override;

    const std::shared_ptr<platform::UrlConnection>& connection() const { return connection_; }
    void setConnection(std::shared_ptr<platform::UrlConnection> connection) {
        connection_ = std::move(connection);
    }
    const std::shared_ptr<void>& delegate() const { return delegate_; }
    void setDelegate(std::shared_ptr<void> delegate) { delegate_ = std::move(delegate); }
    const Callback& callback() const { return callback_; }
    void setCallback(Callback callback) { callback_ = std::move(callback); }

    // The body so far (so spelled): none until the first response. For inspection only.
    const std::optional<QByteArray>& recieveData() const { return recieveData_; }

    // The URL that jsonParser asks for: characters that may not stand in a URL (space, control
    // characters, '"', '<', '>', '\', '^', '`', '{', '|', '}', non-ASCII as UTF-8 bytes, and a
    // '%' that does not start an escape) become %XX; the separators and existing escapes stay.
    static QByteArray percentEscaped(const QString& urlText);

private:
    std::shared_ptr<platform::UrlConnection> connection_;
    std::optional<QByteArray> recieveData_;
    std::shared_ptr<void> delegate_;
    Callback callback_;
};

// The states of the cross-promotion pop-up.
enum PopStatus : std::int32_t {
    PopStatusWaiting = 1,  // an offers request went out and no alert has come of it
    PopStatusIdle = 3,     // nothing outstanding: the next request for offers is sent
};

// Whoever follows the pop-up; it declares nothing yet.
class AdsViewDelegate {
public:
    virtual ~AdsViewDelegate() = default;
};

// The cross-promotion pop-up: asks the server for its offers, drops those already installed,
// shows one of the rest in an alert with "Later" and "YES", reports that it was shown and, on
// "YES", reports the click and opens the offer's store link. One object for the whole process;
// a view that is never shown, serving as controller and as the alert's delegate.
class AdsView final : public platform::View,
                      public platform::AlertViewDelegate,
                      public std::enable_shared_from_this<AdsView> {
    Q_OBJECT
public:
    // The one pop-up, created on first use in PopStatusIdle with an empty dataArray.
    static AdsView* zuvAdView();
    // Destroys the pop-up in order: its request stopped, its target released. Done at exit,
    // before the application object goes; tests use it to start afresh.
    static void destroyZuvAdView();

    AdsView();
    ~AdsView() override;

    void initPopUp();
    // Stores `appId`; asks for offers only when idle.
    void getZUVAdsForAppId(std::int32_t appId);
    void getPopUpAgain();
    // The reply to the offers request (`reply` is null when there is none).
    void jsonDataReturn(const nlohmann::json* reply, const std::shared_ptr<AsyncAdData>& request);
    void impressionUpdate();
    void alertViewClickedButtonAtIndex(platform::AlertView* alertView, int buttonIndex) override;
    void getItNow();
    void gotoItune();

    // The chosen offer: empty, or exactly one.
    const std::vector<nlohmann::json>& dataArray() const { return dataArray_; }
    void setDataArray(std::vector<nlohmann::json> dataArray) { dataArray_ = std::move(dataArray); }
    std::int32_t popStatus() const { return popStatus_; }
    void setPopStatus(std::int32_t popStatus) { popStatus_ = popStatus; }
    AdsViewDelegate* delegate() const { return delegate_; }
    void setDelegate(AdsViewDelegate* delegate) { delegate_ = delegate; }

private:
    // Fills "%@/<page>?applicationId=%d&id=%@" for the chosen offer and sends it, unescaped.
    void sendReport(const char* page);

    std::int32_t appsId_ = 0;
    std::vector<nlohmann::json> dataArray_;
    std::int32_t popStatus_ = PopStatusIdle;
    AdsViewDelegate* delegate_ = nullptr;
    // The offers request, from its creation to the start of its reply.
    std::shared_ptr<AsyncAdData> request_;
};
