#pragma once

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <memory>
#include <optional>

#include "platform/AdMediationDelegate.h"
#include "platform/AdMediationSettings.h"
#include "platform/HouseBannerView.h"  // QPointer needs the whole type
#include "platform/View.h"

namespace platform {

class UrlConnection;

// The ad-mediation banner view. Our one ad network is a set of house banners, listed in a
// configuration document that is fetched, with the application key, from an address: by default
// a file of the main bundle, else the one the configuration gives (--ad-config).
//
// Each refresh fetches the document anew and shows the next banner that fits the view's width
// (the widest such size first), sliding it in over the old one. Everything runs on the main
// thread; the delegate's notifications come from the main loop (a fetch's end, a queued call,
// an animation's end), never from inside a call made to this view.
class AdMediationView : public View {
    Q_OBJECT
public:
    static constexpr double transitionDuration = 0.5;  // seconds, old banner to new one
    static constexpr double fetchTimeout = 20.0;       // seconds
    // A configuration is a few hundred bytes; a server that sends more is not one to read.
    static constexpr qint64 maximumConfigurationLength = 256 * 1024;
    static constexpr Size defaultPadAdSize{728.0f, 90.0f};
    static constexpr Size defaultPhoneAdSize{320.0f, 53.0f};
    static inline const QString bundledConfigurationName = QStringLiteral("AdMediation.json");

    // A new banner view for `delegate`, with no superview: the caller keeps it by making it a
    // subview; one still without a superview on a later pass of the main loop is deleted. Null
    // when there is no delegate. Asks the delegate for the application key and starts fetching
    // the configuration before it returns.
    static AdMediationView* create(AdMediationDelegate* delegate);
    ~AdMediationView() override;

    AdMediationDelegate* delegate() const { return delegate_; }
    // Null stops every call: a cleared delegate is never called again.
    void setDelegate(AdMediationDelegate* delegate) { delegate_ = delegate; }

    // The size of the banner shown; with none, 728 x 90 on tablets and 320 x 53 on phones.
    Size actualAdSize() const;
    void rotateToOrientation(InterfaceOrientation orientation) { orientation_ = orientation; }
    InterfaceOrientation orientation() const { return orientation_; }
    // The delegate's orientation when it answers the question, else the one last given.
    InterfaceOrientation currentOrientation() const;

    // Fetches the configuration anew and shows the next banner; the refresh timer calls it.
    void requestFreshAd();
    bool isRefreshScheduled() const { return refreshTimer_.isActive(); }
    double refreshInterval() const { return refreshInterval_; }
    bool isTransitioning() const { return outgoing_ != nullptr; }

    HouseBannerView* currentBanner() const { return current_; }
    const QString& applicationKey() const { return applicationKey_; }
    // The address fetched: the configured one (with the key added) or the bundle's file.
    QUrl configurationUrl() const;

private:
    explicit AdMediationView(AdMediationDelegate* delegate);
    class Fetch;

    void configurationArrived(const std::optional<QByteArray>& body);
    void serve(const AdMediationSettings& settings);
    void showNextHouseBanner(const std::vector<HouseBanner>& banners);
    void show(const HouseBanner& banner);
    void finishTransition();
    void scheduleRefresh(double seconds);

    void tellReceived();
    void tellFailed(bool usingBackup);
    void tellAnimatedToNewAd();

    template <class Call>
    Call* answering() const {
        return dynamic_cast<Call*>(delegate_);
    }

    AdMediationDelegate* delegate_ = nullptr;  // not owned
    QString applicationKey_;
    InterfaceOrientation orientation_ = InterfaceOrientationPortrait;
    std::shared_ptr<UrlConnection> fetch_;
    QTimer refreshTimer_;
    double refreshInterval_ = AdMediationSettings::defaultRefreshInterval;
    std::size_t rotation_ = 0;  // where the next banner is looked for
    QPointer<HouseBannerView> current_;
    QPointer<HouseBannerView> outgoing_;  // on screen until the transition ends
    unsigned transition_ = 0;             // counts transitions; an old one's end is ignored
};

}  // namespace platform
