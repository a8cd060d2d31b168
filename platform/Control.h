#pragma once

#include <functional>
#include <vector>

#include "platform/View.h"

namespace platform {

enum class ControlEvent { TouchUpInside, ValueChanged };

enum ControlState : unsigned { ControlStateNormal = 0, ControlStateHighlighted = 1 };

// A view that handles its own touches and sends actions to its targets.
class Control : public View {
    Q_OBJECT
public:
    using Action = std::function<void(Control* sender)>;

    explicit Control(const Rect& frame = {}, QWidget* parent = nullptr);

    void addTarget(Action action, ControlEvent event);
    void sendActionsForControlEvents(ControlEvent event);

    // A control handles its own touches: none travels on up the responder chain.
    void touchesBegan(const TouchSet& touches, const Event* event) override;
    void touchesMoved(const TouchSet& touches, const Event* event) override;
    void touchesEnded(const TouchSet& touches, const Event* event) override;
    void touchesCancelled(const TouchSet& touches, const Event* event) override;

private:
    std::vector<std::pair<ControlEvent, Action>> targets_;
};

}  // namespace platform
