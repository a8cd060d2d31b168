#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

#include "platform/Responder.h"

namespace platform {

class View;
class Control;
class NavigationController;
class InterfaceWiring;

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
    QString nibName_;
    QPointer<View> view_;
    NavigationItem navigationItem_;
    NavigationController* navigationController_ = nullptr;
    InterfaceOrientation orientation_ = InterfaceOrientationPortrait;
};

}  // namespace platform
