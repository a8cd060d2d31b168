#pragma once

#include <QPushButton>

#include "platform/Control.h"

namespace platform {

// A push button; a release inside it sends TouchUpInside.
class Button : public Control {
    Q_OBJECT
    Q_PROPERTY(QString title READ title WRITE setTitle)

public:
    explicit Button(const Rect& frame = {}, QWidget* parent = nullptr);

    QString title() const;
    void setTitle(const QString& title);
    QPushButton* qtButton() const { return button_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPushButton* button_;  // owned through Qt's parent
};

}  // namespace platform
