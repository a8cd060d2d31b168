#include "platform/Button.h"

namespace platform {

// The inner push button takes the mouse itself: it draws the pressed state and tells a release
// inside it (clicked) from a release outside.
Button::Button(const Rect& frame, QWidget* parent)
    : Control(frame, parent), button_(new QPushButton(this)) {
    button_->setGeometry(rect());
    button_->setFocusPolicy(Qt::NoFocus);
    connect(button_, &QPushButton::clicked, this,
            [this] { sendActionsForControlEvents(ControlEvent::TouchUpInside); });
}

QString Button::title() const {
    return button_->text();
}

void Button::setTitle(const QString& title) {
    button_->setText(title);
}

void Button::resizeEvent(QResizeEvent* event) {
    Control::resizeEvent(event);
    button_->setGeometry(rect());
}

}  // namespace platform
