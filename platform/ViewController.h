#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "platform/Responder.h"

namespace platform {

class View;
class Control;
class NavigationController;
class InterfaceWiring;
class PopoverController;

enum InterfaceOrientation : int {
    InterfaceOrientationPortrait = 1,
    InterfaceOrientationPortraitUpsideDown = 2,
    InterfaceOrientationLandscapeLeft = 4,
    InterfaceOrientationLandscapeRight = 3,
};

// The title and bar items shown for a controller by a navigation bar.
class BarButtonItem;
struct NavigationItem {
    QString title;
    QPointer<BarButtonItem> leftBarButtonItem;
};

// Controls one screen. Its view is loaded on first use, from the interface file named at
// construction (from the main bundle) or, without one, as an empty view.
class ViewController : public QObject, public Responder {
    Q_OBJECT
public:
    // An empty nibName means no interface file.
    explicit ViewController(const QString& nibName = {}, QObject* parent = nullptr);
    ~ViewController() override;

    QString nibName() const { return nibName_; }
    View* view();  // loads the view when needed
    bool isViewLoaded() const { return !view_.isNull(); }
    void setView(View* view);

    QString title() const { return navigationItem_.title; }
    void setTitle(const QString& title);
    NavigationItem& navigationItem() { return navigationItem_; }

    NavigationController* navigationController() const { return navigationController_; }
    void setNavigationController(NavigationController* nc) { navigationController_ = nc; }

    // Modal presentation. The presented controller's view covers this controller's window,
    // sliding up from the bottom when animated; this controller owns it until it is dismissed.
    // Presenting while a screen is presented presents from that screen.
    void presentModalViewControllerAnimated(std::unique_ptr<ViewController> controller,
                                            bool animated);
    // Sent to the presenting controller, to the presented one or to a controller inside it (the
    // content of a presented navigation controller): slides the presented screen down and then
    // frees it, everything it owns with it. Sent to the content of a popover, closes the popover.
    // Anywhere else it does nothing.
    void dismissModalViewControllerAnimated(bool animated);
    ViewController* modalViewController() const { return modal_.get(); }
    ViewController* presentingViewController() const { return presenting_; }

    // The popover that shows this controller as its content, if any (set by the popover).
    PopoverController* popoverController() const;
    void setPopoverController(PopoverController* popover);

    static constexpr double modalTransitionDuration = 0.3;

    InterfaceOrientation interfaceOrientation() const { return orientation_; }
    void setInterfaceOrientation(InterfaceOrientation orientation) { orientation_ = orientation; }

    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewDidUnload() {}
    virtual void viewWillAppear(bool animated);
    virtual void viewDidAppear(bool animated);
    virtual void viewWillDisappear(bool animated);
    virtual void viewDidDisappear(bool animated);
    virtual void didReceiveMemoryWarning() {}
    virtual bool shouldAutorotateToInterfaceOrientation(int orientation);

    // The chain goes on from the controller to its view's superview.
    Responder* nextResponder() const override;

    // Interface-file wiring: a subclass binds its outlets and actions by name.
    virtual void connectOutlets(InterfaceWiring& wiring);
    virtual void connectActions(InterfaceWiring& wiring);

private:
    void dismissPresented(bool animated);
    void finishDismissal(ViewController* dismissed, bool animated);

    QString nibName_;
    QPointer<View> view_;
    NavigationItem navigationItem_;
    NavigationController* navigationController_ = nullptr;
    InterfaceOrientation orientation_ = InterfaceOrientationPortrait;
    std::unique_ptr<ViewController> modal_;                 // the screen presented from here
    std::vector<std::unique_ptr<ViewController>> leaving_;  // dismissed, still sliding out
    ViewController* presenting_ = nullptr;  // set while this controller is presented
    QPointer<PopoverController> popover_;
};

}  // namespace platform
