/*
 * Keeps the life-cycle state and calls the delegate on each permitted step, dropping requests that
 * do not fit the current state. Qt's application state and the window's minimising feed the same
 * methods that callers may use directly. The way to and from the background passes through
 * Inactive, and nothing leads out of Terminated.
 */
#include "platform/Application.h"

#include <QGuiApplication>

#include "platform/Window.h"

namespace platform {

namespace {
Application* sharedInstance = nullptr;
}

Application::Application(std::unique_ptr<ApplicationDelegate> delegate, QVariantMap launchOptions)
    : delegate_(std::move(delegate)), launchOptions_(std::move(launchOptions)) {
    sharedInstance = this;
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) {
                    if (state == Qt::ApplicationActive) {
                        becomeActive();
                    } else {
                        // Every state other than active counts as lost focus; repeats are dropped
                        // by the guard in resignActive.
                        resignActive();
                    }
                });
        connect(app, &QCoreApplication::aboutToQuit, this, &Application::terminate);
    }
}

Application::~Application() {
    // A later instance may have taken the pointer over; leave that one in place.
    if (sharedInstance == this) sharedInstance = nullptr;
}

Application* Application::sharedApplication() {
    return sharedInstance;
}

void Application::finishLaunching() {
    if (state_ != State::NotLaunched) return;
    state_ = State::Active;
    delegate_->applicationDidFinishLaunchingWithOptions(this, launchOptions_);
    // The window is asked for after the launch callback, so the delegate can create it there.
    watchWindow();
    delegate_->applicationDidBecomeActive(this);
}

void Application::watchWindow() {
    Window* window = delegate_->window();
    if (window == nullptr) return;
    connect(window, &Window::minimizedChanged, this, [this](bool minimized) {
        if (minimized) {
            enterBackground();
        } else {
            enterForeground();
        }
    });
}

void Application::resignActive() {
    if (state_ != State::Active) return;
    state_ = State::Inactive;
    delegate_->applicationWillResignActive(this);
}

void Application::becomeActive() {
    // A minimised window stays in the background until it is restored.
    if (state_ != State::Inactive) return;
    state_ = State::Active;
    delegate_->applicationDidBecomeActive(this);
}

void Application::enterBackground() {
    resignActive();
    // Still not Inactive means not launched, already in the background or terminated.
    if (state_ != State::Inactive) return;
    state_ = State::Background;
    delegate_->applicationDidEnterBackground(this);
}

void Application::enterForeground() {
    if (state_ != State::Background) return;
    // becomeActive accepts only Inactive, so this step must precede it.
    state_ = State::Inactive;
    delegate_->applicationWillEnterForeground(this);
    becomeActive();
}

void Application::terminate() {
    if (state_ == State::NotLaunched || state_ == State::Terminated) return;
    // Set before the call, so the delegate hears of termination only once.
    state_ = State::Terminated;
    delegate_->applicationWillTerminate(this);
}

}  // namespace platform
