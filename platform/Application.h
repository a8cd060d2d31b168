#pragma once

#include <QObject>
#include <QVariantMap>
#include <memory>

#include "platform/ApplicationDescriptor.h"

namespace platform {

class Application;
class Window;

// The application's delegate: told once that launching finished, then of each life-cycle step.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual bool applicationDidFinishLaunchingWithOptions(Application* application,
                                                          const QVariantMap& launchOptions) = 0;
    virtual void applicationWillResignActive(Application*) {}
    virtual void applicationDidEnterBackground(Application*) {}
    virtual void applicationWillEnterForeground(Application*) {}
    virtual void applicationDidBecomeActive(Application*) {}
    virtual void applicationWillTerminate(Application*) {}
    virtual Window* window() const = 0;
};

// The running application: owns the delegate and maps the window's and the desktop's state to
// the life-cycle callbacks (minimised = background; restored = will enter foreground; focus lost
// / regained = resign / become active; quit = terminate).
class Application : public QObject {
    Q_OBJECT
public:
    Application(std::unique_ptr<ApplicationDelegate> delegate, QVariantMap launchOptions);
    ~Application() override;

    static Application* sharedApplication();
    ApplicationDelegate* delegate() const { return delegate_.get(); }

    // Sends the launch callback (once); called on the first pass of the event loop.
    void finishLaunching();
    // Life-cycle entry points, also used by tests to drive the state.
    void enterBackground();
    void enterForeground();
    void resignActive();
    void becomeActive();
    void terminate();

    enum class State { NotLaunched, Active, Inactive, Background, Terminated };
    State state() const { return state_; }

private:
    void watchWindow();

    std::unique_ptr<ApplicationDelegate> delegate_;
    QVariantMap launchOptions_;
    State state_ = State::NotLaunched;
};

// Parses the command line (--help, --idiom, --machine, then the application's own options),
// configures the device, screen and main bundle, runs the event loop with a delegate from
// `application.makeDelegate`, and returns the exit status.
int applicationMain(int argc, char* argv[], const ApplicationDescriptor& application);

}  // namespace platform
