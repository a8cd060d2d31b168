#pragma once

#include <QPointer>
#include <QString>
#include <memory>

#include "Common/AdViewControllerDelegate.h"
#include "platform/Application.h"

class AdViewController;
class ViewController;
namespace platform {
class NavigationController;
class Window;
}  // namespace platform

// The main screen's banner strip, made once at launch and kept for the life of the process. The
// navigation controller's view holds it as a subview; the pointer clears if that view goes first.
extern QPointer<AdViewController> adView;

// The application's store identifier, as decimal text.
inline const QString storeIdentifier = QStringLiteral("318604927");

// Builds the window, the main screen and its navigation controller at launch, and owns them
// for the life of the process. It also starts the advertising: the cross-promotion request at
// launch and on each return to the foreground, and the main screen's banner strip, which it
// centres on each new banner.
class AppDelegate : public platform::ApplicationDelegate, public AdViewControllerDelegate {
public:
    AppDelegate();
    ~AppDelegate() override;

    bool applicationDidFinishLaunchingWithOptions(platform::Application* application,
                                                  const QVariantMap& launchOptions) override;
    void applicationWillResignActive(platform::Application* application) override;
    void applicationDidEnterBackground(platform::Application* application) override;
    void applicationWillEnterForeground(platform::Application* application) override;
    void applicationDidBecomeActive(platform::Application* application) override;
    void applicationWillTerminate(platform::Application* application) override;

    // Builds the banner strip at the bottom of the navigation controller's view.
    void loadAd();
    void adViewControllerDidReceiveAd(platform::Size size) override;

    platform::Window* window() const override { return window_.get(); }
    void setWindow(std::unique_ptr<platform::Window> window);
    ViewController* viewController() const { return viewController_.get(); }
    void setViewController(std::unique_ptr<ViewController> viewController);
    platform::NavigationController* navController() const { return navController_.get(); }
    void setNavController(std::unique_ptr<platform::NavigationController> controller);

private:
    std::unique_ptr<platform::Window> window_;
    std::unique_ptr<ViewController> viewController_;
    std::unique_ptr<platform::NavigationController> navController_;
};
