#pragma once

#include <QPointer>

#include "platform/View.h"
#include "platform/ViewController.h"  // QPointer<ViewController> needs the whole type

namespace platform {

class ViewController;

// The application's top-level window; its root view controller's view fills it.
class Window : public View {
    Q_OBJECT
public:
    explicit Window(const Rect& frame);

    ViewController* rootViewController() const { return root_; }
    void setRootViewController(ViewController* controller);
    void makeKeyAndVisible();

    Responder* nextResponder() const override { return nullptr; }

Q_SIGNALS:
    void minimizedChanged(bool minimized);

protected:
    void changeEvent(QEvent* event) override;

private:
    QPointer<ViewController> root_;
};

}  // namespace platform
