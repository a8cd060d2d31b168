#pragma once

#include <QPointer>
#include <QString>
#include <cstdint>

#include "Common/AdViewControllerDelegate.h"
#include "platform/AdMediationDelegate.h"
#include "platform/AdMediationView.h"
#include "platform/View.h"

// The banner strip at the bottom of a screen: a plain view that fills itself with ads through
// one ad-mediation banner view, its only subview, and tells its delegate the size of each new
// ad. It never moves or resizes itself; its creator does that when told the size.
//
// Creators: construct with a frame, setRootViewController, setDelegate, set the host's own
// autoresizing mask, getAdFromNetwork once, then add the host to a container view.
class AdViewController : public platform::View,
                         public platform::AdMediationDelegate,
                         public platform::AdMediationCurrentOrientation,
                         public platform::AdMediationDidReceiveAd,
                         public platform::AdMediationDidFailToReceiveAd,
                         public platform::AdMediationDidAnimateToNewAd,
                         public platform::AdMediationAdsAreOff,
                         public platform::AdMediationDeveloperFill {
    Q_OBJECT
public:
    static constexpr float padMediationHeight = 90.0f;
    static constexpr float phoneMediationHeight = 53.0f;
    static constexpr unsigned mediationAutoresizingMask =
        platform::AutoresizingFlexibleLeftMargin | platform::AutoresizingFlexibleRightMargin;
    static constexpr double newAdAnimationDuration = 0.7;  // seconds

    // No mediation view yet: getAdFromNetwork makes it.
    explicit AdViewController(const platform::Rect& frame, QWidget* parent = nullptr);
    ~AdViewController() override;

    // Neither is owned: both must outlive the host or be cleared first.
    platform::ViewController* rootViewController() const { return rootViewController_; }
    void setRootViewController(platform::ViewController* controller) {
        rootViewController_ = controller;
    }
    AdViewControllerDelegate* delegate() const { return delegate_; }
    void setDelegate(AdViewControllerDelegate* delegate) { delegate_ = delegate; }

    void getAdFromNetwork();
    // Passed on to the mediation view; nothing happens before getAdFromNetwork.
    void rotateToOrientation(platform::InterfaceOrientation orientation);

    // For inspection: the only subview once started, and the orientation at the start.
    platform::AdMediationView* mediationView() const { return mediationView_; }
    std::int32_t devOrientation() const { return devOrientation_; }

    // The mediation view's questions and notifications.
    QString mediationApplicationKey() override;
    platform::ViewController* mediationPresentingViewController() override;
    platform::InterfaceOrientation mediationCurrentOrientation() override;
    void mediationDidReceiveAd(platform::AdMediationView& view) override;
    void mediationDidFailToReceiveAdUsingBackup(platform::AdMediationView& view,
                                                bool usingBackup) override;
    void mediationDidAnimateToNewAdIn(platform::AdMediationView& view) override;
    void mediationReceivedNotificationAdsAreOff(platform::AdMediationView& view) override;
    void mediationReceivedRequestForDeveloperToFulfill(platform::AdMediationView& view) override;

private:
    // Kept alive as a subview; the pointer owns nothing and clears if the view goes.
    QPointer<platform::AdMediationView> mediationView_;
    platform::ViewController* rootViewController_ = nullptr;
    AdViewControllerDelegate* delegate_ = nullptr;
    std::int32_t devOrientation_ = 0;
};
