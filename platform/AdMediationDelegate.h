#pragma once

#include <QString>

#include "platform/ViewController.h"

namespace platform {

class AdMediationView;

// What an ad-mediation banner view cannot do without: every delegate answers these.
class AdMediationDelegate {
public:
    virtual ~AdMediationDelegate() = default;
    // The service's key for this application; asked at creation and at each configuration fetch.
    virtual QString mediationApplicationKey() = 0;
    // The controller from which full-screen ad content would be presented.
    virtual ViewController* mediationPresentingViewController() = 0;
};

// The optional calls. A delegate answers one by also deriving from its interface; the banner
// view calls only what its delegate answers and falls back to its own behaviour otherwise.

class AdMediationCurrentOrientation {
public:
    virtual ~AdMediationCurrentOrientation() = default;
    virtual InterfaceOrientation mediationCurrentOrientation() = 0;
};

class AdMediationDidReceiveAd {
public:
    virtual ~AdMediationDidReceiveAd() = default;
    virtual void mediationDidReceiveAd(AdMediationView& view) = 0;
};

class AdMediationDidFailToReceiveAd {
public:
    virtual ~AdMediationDidFailToReceiveAd() = default;
    // `usingBackup`: the view goes on to another source for this request.
    virtual void mediationDidFailToReceiveAdUsingBackup(AdMediationView& view,
                                                        bool usingBackup) = 0;
};

class AdMediationDidAnimateToNewAd {
public:
    virtual ~AdMediationDidAnimateToNewAd() = default;
    // A new ad is in place: the first one on a later pass after it was added, each later one
    // when the transition to it has ended.
    virtual void mediationDidAnimateToNewAdIn(AdMediationView& view) = 0;
};

class AdMediationAdsAreOff {
public:
    virtual ~AdMediationAdsAreOff() = default;
    virtual void mediationReceivedNotificationAdsAreOff(AdMediationView& view) = 0;
};

class AdMediationDeveloperFill {
public:
    virtual ~AdMediationDeveloperFill() = default;
    // The configuration asks the application to fill the banner itself. Answering this counts
    // as serving the request: the view then shows no house banner for it.
    virtual void mediationReceivedRequestForDeveloperToFulfill(AdMediationView& view) = 0;
};

}  // namespace platform
