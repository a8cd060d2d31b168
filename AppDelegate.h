#pragma once

#include <memory>

#include "platform/Application.h"

class ViewController;
namespace platform {
class NavigationController;
class Window;
}  // namespace platform

// Builds the window, the main screen and its navigation controller at launch, and owns them
// for the life of the process.
class AppDelegate : public platform::ApplicationDelegate {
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
