#include "platform/Window.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWindowStateChangeEvent>

#include "platform/ViewController.h"

namespace platform {

Window::Window(const Rect& frame) : View(frame, nullptr) {
    setWindowTitle(QGuiApplication::applicationDisplayName());
    // A phone's screen does not change size; neither does its window here.
    setFixedSize(frame.toDrawnRect().size());
}

void Window::setRootViewController(ViewController* controller) {
    if (root_ == controller) return;
    if (root_ != nullptr && root_->isViewLoaded() && root_->view()->superview() == this) {
        root_->view()->removeFromSuperview();
    }
    root_ = controller;
    if (controller == nullptr) return;
    View* content = controller->view();
    content->setFrame(bounds());
    addSubview(content);
}

void Window::makeKeyAndVisible() {
    ViewController* root = root_.data();
    const bool appearing = !isVisible();
    if (appearing && root != nullptr) root->viewWillAppear(false);
    show();
    raise();
    activateWindow();
    if (appearing && root != nullptr) root->viewDidAppear(false);
}

void Window::changeEvent(QEvent* event) {
    View::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) return;
    const auto* change = static_cast<QWindowStateChangeEvent*>(event);
    const bool was = change->oldState().testFlag(Qt::WindowMinimized);
    const bool is = windowState().testFlag(Qt::WindowMinimized);
    if (was != is) Q_EMIT minimizedChanged(is);
}

}  // namespace platform
