/*
 * Loads a screen's view on first use and moves modal screens in and out. The presented screen is
 * held in modal_; a dismissal shifts it to leaving_, where it stays owned while it slides out, and
 * finishDismissal then detaches its view and frees it from the event loop. The presenting_ pointer
 * runs the other way, so a dismissal sent to the presented screen climbs to its owner. The slides'
 * completions hold QPointers, since the controllers may be gone when they run.
 */
#include "platform/ViewController.h"

#include <algorithm>

#include "platform/InterfaceFile.h"
#include "platform/Log.h"
#include "platform/NavigationController.h"
#include "platform/PopoverController.h"
#include "platform/View.h"

namespace platform {

ViewController::ViewController(const QString& nibName, QObject* parent)
    : QObject(parent), nibName_(nibName) {}

ViewController::~ViewController() {
    // Presented screens go first, and leave the window they covered.
    if (modal_) leaving_.push_back(std::move(modal_));
    // The link back is cleared first, so a dismissal sent while the screen is being destroyed
    // cannot climb to this half-destroyed controller. Its view is detached because its own
    // destructor deletes only a view without a parent widget.
    for (std::unique_ptr<ViewController>& leaving : leaving_) {
        leaving->presenting_ = nullptr;
        if (leaving->isViewLoaded()) leaving->view()->removeFromSuperview();
        leaving.reset();
    }
    if (view_.isNull()) return;
    if (view_->viewController() == this) view_->setViewController(nullptr);
    // A view inside a hierarchy belongs to its parent widget; a free one belongs to us.
    if (!view_->parentWidget()) delete view_.data();
}

View* ViewController::view() {
    if (view_.isNull()) {
        loadView();
        // A loadView override may leave no view; viewDidLoad must still find one. Since view_ is
        // set by then, viewDidLoad can call view() without loading again.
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

void ViewController::presentModalViewControllerAnimated(std::unique_ptr<ViewController> controller,
                                                        bool animated) {
    if (!controller) return;
    if (modal_) {
        modal_->presentModalViewControllerAnimated(std::move(controller), animated);
        return;
    }
    // The presented screen covers the whole window; without one, this controller's view.
    View* own = view();
    // Null when the top-level widget is not a View. A view without a parent is its own window and
    // so hosts the screen itself.
    View* host = qobject_cast<View*>(own->window());
    if (host == nullptr) host = own;
    const Rect area = host->bounds();
    // One screen height down: for an area of 320 x 480 at 0, 0 the slide starts at y 480.
    const Rect below{area.x, area.y + area.height, area.width, area.height};

    // Linked before view() loads the screen, so its viewDidLoad already sees the presenting
    // controller.
    modal_ = std::move(controller);
    modal_->presenting_ = this;
    ViewController* presented = modal_.get();
    View* content = presented->view();
    content->setFrame(animated ? below : area);
    host->addSubview(content);
    presented->viewWillAppear(animated);
    if (!animated) {
        presented->viewDidAppear(false);
        return;
    }
    const QPointer<ViewController> guard(presented);
    View::beginAnimations(QStringLiteral("PresentModal"), nullptr);
    View::setAnimationDuration(modalTransitionDuration);
    View::setAnimationCompletion([guard] {
        if (guard) guard->viewDidAppear(true);
    });
    content->setFrame(area);
    View::commitAnimations();
}

void ViewController::dismissModalViewControllerAnimated(bool animated) {
    if (modal_) {
        dismissPresented(animated);
    } else if (presenting_ != nullptr) {
        presenting_->dismissModalViewControllerAnimated(animated);
    } else if (navigationController_ != nullptr) {
        navigationController_->dismissModalViewControllerAnimated(animated);
    } else if (!popover_.isNull()) {
        popover_->dismissPopoverAnimated(animated);
    }
}

void ViewController::dismissPresented(bool animated) {
    ViewController* dismissed = modal_.get();
    // Moved out of modal_ before any callback, so this controller can present again during the
    // slide and a second dismissal does not hit the same screen. The raw pointer stays valid
    // because leaving_ now owns the screen.
    leaving_.push_back(std::move(modal_));
    dismissed->presenting_ = nullptr;
    dismissed->viewWillDisappear(animated);
    const QPointer<ViewController> self(this);
    auto finish = [self, dismissed, animated] {
        if (self) self->finishDismissal(dismissed, animated);
    };
    // A screen without a view has nothing to slide; view() below would load one just for that.
    if (!animated || !dismissed->isViewLoaded()) {
        finish();
        return;
    }
    View* content = dismissed->view();
    const Rect f = content->frame();
    View::beginAnimations(QStringLiteral("DismissModal"), nullptr);
    View::setAnimationDuration(modalTransitionDuration);
    View::setAnimationCompletion(std::move(finish));
    content->setFrame({f.x, f.y + f.height, f.width, f.height});
    View::commitAnimations();
}

void ViewController::finishDismissal(ViewController* dismissed, bool animated) {
    const auto it = std::find_if(leaving_.begin(), leaving_.end(),
                                 [dismissed](const auto& c) { return c.get() == dismissed; });
    if (it == leaving_.end()) return;
    // Taken out of leaving_ before viewDidDisappear runs, so a callback that changes the list
    // cannot disturb it.
    std::unique_ptr<ViewController> gone = std::move(*it);
    leaving_.erase(it);
    if (gone->isViewLoaded()) gone->view()->removeFromSuperview();
    gone->viewDidDisappear(animated);
    // The dismissal may have started inside one of the screen's own event handlers (its Done
    // button): free it once that handler has returned.
    gone.release()->deleteLater();
}

PopoverController* ViewController::popoverController() const {
    return popover_.data();
}

void ViewController::setPopoverController(PopoverController* popover) {
    popover_ = popover;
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

// Asks view_ directly: going through view() would load the screen just to walk the chain.
Responder* ViewController::nextResponder() const {
    return view_.isNull() ? nullptr : view_->superview();
}

void ViewController::connectOutlets(InterfaceWiring&) {}
void ViewController::connectActions(InterfaceWiring&) {}

}  // namespace platform
