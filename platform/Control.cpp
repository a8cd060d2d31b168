#include "platform/Control.h"

#include <QPointer>

namespace platform {

Control::Control(const Rect& frame, QWidget* parent) : View(frame, parent) {}

void Control::addTarget(Action action, ControlEvent event) {
    if (action) targets_.emplace_back(event, std::move(action));
}

void Control::sendActionsForControlEvents(ControlEvent event) {
    // A handler may add targets or even free this control: work on a copy, and stop once gone.
    std::vector<Action> actions;
    for (const auto& [targetEvent, action] : targets_)
        if (targetEvent == event) actions.push_back(action);
    const QPointer<Control> self(this);
    for (const Action& action : actions) {
        if (self.isNull()) return;
        action(this);
    }
}

void Control::touchesBegan(const TouchSet&, const Event*) {}
void Control::touchesMoved(const TouchSet&, const Event*) {}
void Control::touchesEnded(const TouchSet&, const Event*) {}
void Control::touchesCancelled(const TouchSet&, const Event*) {}

}  // namespace platform
