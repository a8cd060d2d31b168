#include "platform/AdMediationView.h"

#include <QUrlQuery>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "platform/Bundle.h"
#include "platform/Configuration.h"
#include "platform/Deferred.h"
#include "platform/Device.h"
#include "platform/HouseBannerView.h"
#include "platform/Image.h"
#include "platform/UrlLoading.h"

namespace platform {

// Collects one configuration fetch and hands the body (none on failure) to the view, if it is
// still there; the URL-loading facility owns this receiver while the fetch runs.
class AdMediationView::Fetch : public UrlConnectionDelegate {
public:
    explicit Fetch(AdMediationView* view) : view_(view) {}

    void connectionDidReceiveResponse(UrlConnection& /*connection*/,
                                      const UrlResponse& response) override {
        // A file has no status; over HTTP only a success carries the document.
        ok_ = response.statusCode == 0 || (response.statusCode >= 200 && response.statusCode < 300);
    }
    void connectionDidReceiveData(UrlConnection& /*connection*/, const QByteArray& chunk) override {
        body_ += chunk;
    }
    void connectionDidFinishLoading(UrlConnection& /*connection*/) override {
        deliver(ok_ ? std::optional<QByteArray>(body_) : std::nullopt);
    }
    void connectionDidFailWithError(UrlConnection& /*connection*/,
                                    const UrlError& /*error*/) override {
        deliver(std::nullopt);
    }

private:
    void deliver(const std::optional<QByteArray>& body) {
        if (view_) view_->configurationArrived(body);
    }

    QPointer<AdMediationView> view_;
    QByteArray body_;
    bool ok_ = true;
};

AdMediationView* AdMediationView::create(AdMediationDelegate* delegate) {
    if (delegate == nullptr) return nullptr;
    // Owned by whoever makes it a subview; until then by the check queued here.
    auto* view = new AdMediationView(delegate);
    performLater(
        [view] {
            if (view->parentWidget() == nullptr) delete view;
        },
        view);
    view->requestFreshAd();
    return view;
}

AdMediationView::AdMediationView(AdMediationDelegate* delegate) : delegate_(delegate) {
    refreshTimer_.setSingleShot(true);
    connect(&refreshTimer_, &QTimer::timeout, this, &AdMediationView::requestFreshAd);
}

AdMediationView::~AdMediationView() {
    if (fetch_) fetch_->cancel();
}

Size AdMediationView::actualAdSize() const {
    if (current_) return current_->frame().size();
    return isPadIdiom() ? defaultPadAdSize : defaultPhoneAdSize;
}

InterfaceOrientation AdMediationView::currentOrientation() const {
    if (auto* answer = answering<AdMediationCurrentOrientation>()) {
        return answer->mediationCurrentOrientation();
    }
    return orientation_;
}

QUrl AdMediationView::configurationUrl() const {
    const QString configured = Configuration::current().adConfigurationUrl;
    if (configured.isEmpty()) {
        // No such file (or no bundle located) gives no address: a failed request.
        const QString path = Bundle::mainBundle().pathForResource(bundledConfigurationName, {});
        return path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path);
    }
    QUrl url(configured);
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("key"), applicationKey_);
    url.setQuery(query);
    return url;
}

void AdMediationView::requestFreshAd() {
    refreshTimer_.stop();
    if (delegate_ != nullptr) applicationKey_ = delegate_->mediationApplicationKey();
    if (fetch_) fetch_->cancel();
    UrlRequest request;
    request.url = configurationUrl();
    request.timeoutInterval = fetchTimeout;
    request.maximumBodyLength = maximumConfigurationLength;
    request.cachePolicy = UrlCachePolicy::ReloadIgnoringLocalCacheData;
    // Only the bundle's own file may be read from disk, never an address from outside.
    request.allowsLocalFiles = Configuration::current().adConfigurationUrl.isEmpty();
    fetch_ = UrlConnection::start(request, std::make_shared<Fetch>(this));
}

void AdMediationView::configurationArrived(const std::optional<QByteArray>& body) {
    fetch_.reset();
    std::optional<AdMediationSettings> settings;
    if (body) {
        settings = parseAdMediationSettings(
            std::string_view(body->constData(), static_cast<std::size_t>(body->size())));
    }
    if (!settings) {
        // A configuration we cannot use is a failed request; try again later.
        scheduleRefresh(AdMediationSettings::defaultRefreshInterval);
        tellFailed(false);
        return;
    }
    scheduleRefresh(settings->refreshInterval);
    serve(*settings);
}

void AdMediationView::serve(const AdMediationSettings& settings) {
    if (settings.adsOff) {
        if (auto* answer = answering<AdMediationAdsAreOff>()) {
            answer->mediationReceivedNotificationAdsAreOff(*this);
        }
        return;
    }
    if (settings.developerFill) {
        if (auto* answer = answering<AdMediationDeveloperFill>()) {
            answer->mediationReceivedRequestForDeveloperToFulfill(*this);
            return;
        }
        // Nobody fills it: the house banners stand in.
    }
    showNextHouseBanner(settings.banners);
}

void AdMediationView::showNextHouseBanner(const std::vector<HouseBanner>& banners) {
    // The widest banners that fit.
    const float room = frame().width;
    float widest = 0.0f;
    for (const HouseBanner& banner : banners) {
        if (banner.size.width <= room) widest = std::max(widest, banner.size.width);
    }
    std::vector<const HouseBanner*> candidates;
    for (const HouseBanner& banner : banners) {
        if (banner.size.width == widest) candidates.push_back(&banner);
    }
    if (candidates.empty()) {
        tellFailed(false);
        return;
    }
    const QPointer<AdMediationView> alive(this);
    for (std::size_t tried = 0; tried < candidates.size(); ++tried) {
        const std::size_t index = (rotation_ + tried) % candidates.size();
        const HouseBanner& banner = *candidates[index];
        if (Image::imageNamed(banner.image).isNull()) {
            tellFailed(tried + 1 < candidates.size());  // the next one is the backup
            if (!alive) return;
            continue;
        }
        rotation_ = index + 1;
        tellReceived();
        if (!alive) return;
        show(banner);
        return;
    }
}

void AdMediationView::show(const HouseBanner& banner) {
    const Rect place{0.0f, 0.0f, banner.size.width, banner.size.height};
    if (!current_) {
        // The first banner goes straight in; the delegate hears of it on the next pass.
        current_ = new HouseBannerView(place, banner.image, banner.link, this);
        performLater([this] { tellAnimatedToNewAd(); }, this);
        return;
    }
    if (outgoing_) finishTransition();  // a banner still sliding in is now simply there
    outgoing_ = current_;
    current_ = new HouseBannerView({frame().width, 0.0f, place.width, place.height}, banner.image,
                                   banner.link, this);
    const Rect outgoingFrame = outgoing_->frame();
    const unsigned transition = ++transition_;
    const QPointer<AdMediationView> alive(this);
    beginAnimations(QStringLiteral("HouseBannerTransition"), nullptr);
    setAnimationDuration(transitionDuration);
    current_->setFrame(place);
    outgoing_->setFrame(
        {-outgoingFrame.width, outgoingFrame.y, outgoingFrame.width, outgoingFrame.height});
    setAnimationCompletion([alive, transition] {
        if (!alive || alive->transition_ != transition) return;
        alive->finishTransition();
        alive->tellAnimatedToNewAd();
    });
    commitAnimations();
}

void AdMediationView::finishTransition() {
    ++transition_;  // the running transition's end no longer counts
    delete outgoing_.data();
    outgoing_ = nullptr;
    if (current_) current_->setFrame(current_->frame());  // drawn where the model is
}

void AdMediationView::scheduleRefresh(double seconds) {
    refreshInterval_ = seconds;
    // Qt's timers count whole milliseconds in an int.
    const double milliseconds = std::min(seconds * 1000.0, double{std::numeric_limits<int>::max()});
    refreshTimer_.start(std::chrono::milliseconds(std::llround(milliseconds)));
}

void AdMediationView::tellReceived() {
    if (auto* answer = answering<AdMediationDidReceiveAd>()) answer->mediationDidReceiveAd(*this);
}

void AdMediationView::tellFailed(bool usingBackup) {
    if (auto* answer = answering<AdMediationDidFailToReceiveAd>()) {
        answer->mediationDidFailToReceiveAdUsingBackup(*this, usingBackup);
    }
}

void AdMediationView::tellAnimatedToNewAd() {
    if (auto* answer = answering<AdMediationDidAnimateToNewAd>()) {
        answer->mediationDidAnimateToNewAdIn(*this);
    }
}

}  // namespace platform
