#include "platform/ViewController.h"

#include "platform/InterfaceFile.h"
#include "platform/Log.h"
#include "platform/View.h"

namespace platform {

ViewController::ViewController(const QString& nibName, QObject* parent)
    : QObject(parent), nibName_(nibName) {}

ViewController::~ViewController() {
    if (view_.isNull()) return;
    if (view_->viewController() == this) view_->setViewController(nullptr);
    // A view inside a hierarchy belongs to its parent widget; a free one belongs to us.
    if (!view_->parentWidget()) delete view_.data();
}

View* ViewController::view() {
    if (view_.isNull()) {
        loadView();
        if (view_.isNull()) setView(new View());
        viewDidLoad();
    }
    return view_.data();
}

void ViewController::setView(View* view) {
    if (view_ == view) return;
    if (!view_.isNull() && view_->viewController() == this) view_->setViewController(nullptr);
    view_ = view;
    if (view) view->setViewController(this);
}

void ViewController::loadView() {
    View* loaded = nullptr;
    if (!nibName_.isEmpty()) {
        loaded = loadInterfaceFile(nibName_, this);
        if (!loaded)
            log(QStringLiteral("ViewController: interface file \"%1\" not loaded; using an empty "
                               "view")
                    .arg(nibName_));
    }
    setView(loaded ? loaded : new View());
}

void ViewController::setTitle(const QString& title) {
    navigationItem_.title = title;
}

void ViewController::viewWillAppear(bool) {}
void ViewController::viewDidAppear(bool) {}
void ViewController::viewWillDisappear(bool) {}
void ViewController::viewDidDisappear(bool) {}

bool ViewController::shouldAutorotateToInterfaceOrientation(int orientation) {
    return orientation == InterfaceOrientationPortrait;
}

Responder* ViewController::nextResponder() const {
    return view_.isNull() ? nullptr : view_->superview();
}

void ViewController::connectOutlets(InterfaceWiring&) {}
void ViewController::connectActions(InterfaceWiring&) {}

}  // namespace platform
