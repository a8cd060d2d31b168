#include "Common/AdViewController.h"

#include "AppSettings.h"
#include "platform/Device.h"
#include "platform/ViewController.h"

using platform::AdMediationView;
using platform::InterfaceOrientation;
using platform::Rect;
using platform::View;

AdViewController::AdViewController(const Rect& frame, QWidget* parent) : View(frame, parent) {}

AdViewController::~AdViewController() {
    // The mediation view may outlive us (a fetch or a timer can hold it): it must not call back.
    if (mediationView_) mediationView_->setDelegate(nullptr);
}

void AdViewController::getAdFromNetwork() {
    devOrientation_ = rootViewController_ ? rootViewController_->interfaceOrientation() : 0;
    mediationView_ = AdMediationView::create(this);
    const float height = platform::isPadIdiom() ? padMediationHeight : phoneMediationHeight;
    mediationView_->setFrame({0.0f, 0.0f, frame().width, height});
    mediationView_->setAutoresizingMask(mediationAutoresizingMask);
    addSubview(mediationView_);
}

void AdViewController::rotateToOrientation(InterfaceOrientation orientation) {
    if (mediationView_) mediationView_->rotateToOrientation(orientation);
}

QString AdViewController::mediationApplicationKey() {
    const AppSettings& settings = AppSettings::current();
    return platform::isPadIdiom() ? settings.padAdKey : settings.phoneAdKey;
}

platform::ViewController* AdViewController::mediationPresentingViewController() {
    return rootViewController_;
}

InterfaceOrientation AdViewController::mediationCurrentOrientation() {
    return rootViewController_ ? rootViewController_->interfaceOrientation()
                               : InterfaceOrientation{};
}

void AdViewController::mediationDidReceiveAd(AdMediationView& /*view*/) {}

void AdViewController::mediationDidFailToReceiveAdUsingBackup(AdMediationView& /*view*/,
                                                              bool /*usingBackup*/) {}

void AdViewController::mediationDidAnimateToNewAdIn(AdMediationView& view) {
    View::beginAnimations(QString(), nullptr);
    View::setAnimationDuration(newAdAnimationDuration);
    const platform::Size size = view.actualAdSize();
    if (mediationView_) {
        mediationView_->setFrame({0.0f, mediationView_->frame().y, size.width, size.height});
    }
    View::commitAnimations();
    // At once: the delegate places the host while the mediation view is still animating.
    if (delegate_ != nullptr && mediationView_) {
        delegate_->adViewControllerDidReceiveAd(mediationView_->frame().size());
    }
}

void AdViewController::mediationReceivedNotificationAdsAreOff(AdMediationView& /*view*/) {}

// Answering this is what matters: the mediation view then counts the request as served.
void AdViewController::mediationReceivedRequestForDeveloperToFulfill(AdMediationView& /*view*/) {}
