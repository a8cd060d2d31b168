#include "platform/AlertView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "platform/Window.h"

namespace platform {

namespace {

// The application's own window, so that the alert stands over it and keeps its input.
QWidget* applicationWindow() {
    QWidget* active = QApplication::activeWindow();
    if (qobject_cast<Window*>(active) != nullptr) return active;
    const auto topLevels = QApplication::topLevelWidgets();
    const auto shown = std::find_if(topLevels.begin(), topLevels.end(), [](QWidget* widget) {
        return qobject_cast<Window*>(widget) != nullptr && widget->isVisible();
    });
    return shown != topLevels.end() ? *shown : nullptr;
}

}  // namespace

QPointer<AlertView> AlertView::show(const QString& title, const QString& message,
                                    std::weak_ptr<AlertViewDelegate> delegate,
                                    const QString& cancelButtonTitle,
                                    const QStringList& otherButtonTitles) {
    // Owned by the window as its child, and deleted on close (also without a window).
    auto* alert = new AlertView(applicationWindow(), title, message, std::move(delegate),
                                cancelButtonTitle, otherButtonTitles);
    alert->open();
    return alert;
}

AlertView::AlertView(QWidget* parent, const QString& title, const QString& message,
                     std::weak_ptr<AlertViewDelegate> delegate, const QString& cancelButtonTitle,
                     const QStringList& otherButtonTitles)
    : QMessageBox(parent), title_(title), message_(message), delegate_(std::move(delegate)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setIcon(QMessageBox::NoIcon);
    setWindowTitle(title);
    setTextFormat(Qt::PlainText);
    setText(title);
    setInformativeText(message);
    // The informative label guesses the format; what a server sends is never markup.
    for (auto* label : findChildren<QLabel*>()) label->setTextFormat(Qt::PlainText);
    // The title stands out from the message, as an alert's title does.
    if (auto* titleLabel = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        QFont bold = titleLabel->font();
        bold.setBold(true);
        titleLabel->setFont(bold);
    }

    QPushButton* cancel = addButton(cancelButtonTitle, QMessageBox::RejectRole);
    buttonsByIndex_.push_back(cancel);
    for (const QString& other : otherButtonTitles) {
        buttonsByIndex_.push_back(addButton(other, QMessageBox::AcceptRole));
    }
    setEscapeButton(cancel);
    // Escape, a click and closing the window all end here, with clickedButton() set.
    connect(this, &QDialog::finished, this, &AlertView::answer);
}

QString AlertView::buttonTitleAtIndex(int buttonIndex) const {
    QAbstractButton* button = buttonAtIndex(buttonIndex);
    return button ? button->text() : QString();
}

QAbstractButton* AlertView::buttonAtIndex(int buttonIndex) const {
    if (buttonIndex < 0 || buttonIndex >= numberOfButtons()) return nullptr;
    return buttonsByIndex_[static_cast<std::size_t>(buttonIndex)];
}

void AlertView::answer() {
    const auto chosen = std::find(buttonsByIndex_.begin(), buttonsByIndex_.end(), clickedButton());
    const int index =
        chosen != buttonsByIndex_.end() ? static_cast<int>(chosen - buttonsByIndex_.begin()) : 0;
    if (auto delegate = delegate_.lock()) delegate->alertViewClickedButtonAtIndex(this, index);
}

}  // namespace platform
