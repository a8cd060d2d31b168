#pragma once

#include <vector>

#include "platform/ViewController.h"

namespace platform {

class Label;

// A stack of controllers under a navigation bar (44 points high) that shows the top controller's
// title and left bar button item. A hidden bar is never drawn and takes no room.
class NavigationController : public ViewController {
    Q_OBJECT
public:
    explicit NavigationController(ViewController* rootViewController, QObject* parent = nullptr);

    ViewController* topViewController() const;
    const std::vector<ViewController*>& viewControllers() const { return stack_; }

    bool isNavigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated = false);
    View* navigationBar() const { return bar_; }

    void loadView() override;

    static constexpr float barHeight = 44.0f;

private:
    void layoutContent();

    std::vector<ViewController*> stack_;  // owned through Qt's parent
    bool barHidden_ = false;
    View* bar_ = nullptr;
    Label* barTitle_ = nullptr;
};

}  // namespace platform
