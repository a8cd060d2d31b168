/*
 * Puts the user interface together at launch and drives both kinds of advertising. The order
 * matters: the main screen must exist before the navigation controller that wraps it, and the
 * navigation controller before the window's root and the banner strip that use it. Once the strip
 * shows a new ad, it calls back with the ad's size, and the delegate resizes and centres the
 * strip. Returning to the foreground repeats only the cross-promotion request, as the strip from
 * launch stays in place.
 */
#include "AppDelegate.h"

#include "Common/AdViewController.h"
#include "Common/AdsView.h"
#include "ViewController.h"
#include "platform/Device.h"
#include "platform/NavigationController.h"
#include "platform/Screen.h"
#include "platform/TextConversion.h"
#include "platform/View.h"
#include "platform/Window.h"

QPointer<AdViewController> adView;

namespace {

// Where the strip sits in the navigation controller's view, by idiom: along the bottom edge.
const platform::Rect padBannerFrame{0.0f, 934.0f, 768.0f, 90.0f};
// The frames end at 934 + 90 = 1024 and 427 + 53 = 480. Their heights equal AdViewController's
// padMediationHeight and phoneMediationHeight, so change them together.
const platform::Rect phoneBannerFrame{0.0f, 427.0f, 320.0f, 53.0f};

// The pop-up fetches only while its status is idle; otherwise the call just stores the identifier.
// That value must fit a signed 32-bit integer, as 318604927 does.
void requestCrossPromotion() {
    AdsView* popUp = AdsView::zuvAdView();
    popUp->getZUVAdsForAppId(platform::intValue(storeIdentifier));
}

}  // namespace

AppDelegate::AppDelegate() = default;

// Written out because members would otherwise be destroyed in reverse order of declaration, with
// navController_ first and window_ last.
AppDelegate::~AppDelegate() {
    // Give up the three in property order: the window (and the views it holds) first, so no
    // view outlives the controller that drives it.
    window_.reset();
    viewController_.reset();
    navController_.reset();
}

bool AppDelegate::applicationDidFinishLaunchingWithOptions(platform::Application* /*application*/,
                                                           const QVariantMap& /*launchOptions*/) {
    const platform::Screen* screen = platform::Screen::mainScreen();
    setWindow(std::make_unique<platform::Window>(screen ? screen->bounds() : platform::Rect{}));

    setViewController(std::make_unique<ViewController>(
        platform::isPadIdiom() ? QStringLiteral("ViewController_iPad")
                               : QStringLiteral("ViewController_iPhone")));

    setNavController(std::make_unique<platform::NavigationController>(viewController()));
    navController_->setNavigationBarHidden(true);

    // The window gets a plain pointer while navController_ keeps ownership, so replacing the
    // controller later also means setting a new root here.
    window_->setRootViewController(navController_.get());
    window_->makeKeyAndVisible();

    requestCrossPromotion();
    loadAd();
    return true;
}

void AppDelegate::applicationWillResignActive(platform::Application* /*application*/) {}
void AppDelegate::applicationDidEnterBackground(platform::Application* /*application*/) {}
void AppDelegate::applicationWillEnterForeground(platform::Application* /*application*/) {
    requestCrossPromotion();
}
void AppDelegate::applicationDidBecomeActive(platform::Application* /*application*/) {}
void AppDelegate::applicationWillTerminate(platform::Application* /*application*/) {}

void AppDelegate::setWindow(std::unique_ptr<platform::Window> window) {
    window_ = std::move(window);
}

void AppDelegate::setViewController(std::unique_ptr<ViewController> viewController) {
    viewController_ = std::move(viewController);
}

void AppDelegate::setNavController(std::unique_ptr<platform::NavigationController> controller) {
    navController_ = std::move(controller);
}

void AppDelegate::loadAd() {
    const platform::Rect frame = platform::isPadIdiom() ? padBannerFrame : phoneBannerFrame;
    auto host = std::make_unique<AdViewController>(frame);
    adView = host.get();
    // Root controller and delegate go in before getAdFromNetwork, which reads the starting
    // orientation from the controller and would record 0 without one.
    adView->setRootViewController(navController_.get());
    adView->setDelegate(this);
    adView->setAutoresizingMask(platform::AutoresizingFlexibleLeftMargin |
                                platform::AutoresizingFlexibleRightMargin);
    adView->getAdFromNetwork();
    // Added last, so that it lies above the main screen; the view owns it from here on.
    navController_->view()->addSubview(host.release());
}

void AppDelegate::adViewControllerDidReceiveAd(platform::Size size) {
    if (!adView) return;
    const platform::Rect frame = adView->frame();
    const float containerWidth = navController_->view()->bounds().width;
    // Centres the banner and keeps its top edge: an ad 728 wide in a container of 768 gets x =
    // (768 - 728) * 0.5 = 20. A different height therefore moves the bottom edge.
    adView->setFrame({(containerWidth - size.width) * 0.5f, frame.y, size.width, size.height});
}
