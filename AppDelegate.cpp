#include "AppDelegate.h"

#include "ViewController.h"
#include "platform/Device.h"
#include "platform/NavigationController.h"
#include "platform/Screen.h"
#include "platform/Window.h"

AppDelegate::AppDelegate() = default;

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

    window_->setRootViewController(navController_.get());
    window_->makeKeyAndVisible();
    return true;
}

void AppDelegate::applicationWillResignActive(platform::Application* /*application*/) {}
void AppDelegate::applicationDidEnterBackground(platform::Application* /*application*/) {}
void AppDelegate::applicationWillEnterForeground(platform::Application* /*application*/) {}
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
