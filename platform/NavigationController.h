#pragma once

#include <QPointer>
#include <memory>
#include <vector>

#include "platform/View.h"

#include "platform/ViewController.h"

namespace platform {

class Label;

// A stack of controllers under a navigation bar (44 points high) that shows the top controller's
// title and left bar button item. A hidden bar is never drawn and takes no room.
class NavigationController : public ViewController {
    Q_OBJECT
public:
    explicit NavigationController(ViewController* rootViewController, QObject* parent = nullptr);
    // A navigation controller that is its root's only owner (a screen presented on its own).
    explicit NavigationController(std::unique_ptr<ViewController> rootViewController,
                                  QObject* parent = nullptr);
    ~NavigationController() override;

    ViewController* topViewController() const;
    std::vector<ViewController*> viewControllers() const;

    bool isNavigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated = false);
    View* navigationBar() const { return bar_; }

    void loadView() override;
    // Passed on to the top controller, whose view is the one that appears.
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    static constexpr float barHeight = 44.0f;

private:
    void layoutContent();
    void updateBar();

    // Held, not owned: whoever created the controllers keeps them alive.
    std::vector<QPointer<ViewController>> stack_;
    std::unique_ptr<ViewController> ownedRoot_;
    bool barHidden_ = false;
    View* bar_ = nullptr;
    Label* barTitle_ = nullptr;
    QPointer<View> barButton_;  // the top controller's left bar button item, when it has one
};

}  // namespace platform
