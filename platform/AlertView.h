#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QAbstractButton;

namespace platform {

class AlertView;

// Told which button of an alert the user chose.
class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    virtual void alertViewClickedButtonAtIndex(AlertView* alertView, int buttonIndex) = 0;
};

// A message with a title and buttons, shown without blocking the main loop: the cancel button
// has index 0 and the other buttons follow it in the order given. The desktop lays the buttons
// out in its own order; indexes follow the buttons themselves, never their place on screen.
// Several alerts may stand at once, the newest on top. Escape, or closing the window, answers
// the cancel button. Texts are shown as plain text, never as markup.
class AlertView : public QMessageBox {
    Q_OBJECT
public:
    // Shows a new alert over the application's window. The platform keeps it while it stands
    // and deletes it once answered; the result is only for looking at it. The delegate is not
    // owned: once it is gone, answers reach nobody.
    static QPointer<AlertView> show(const QString& title, const QString& message,
                                    std::weak_ptr<AlertViewDelegate> delegate,
                                    const QString& cancelButtonTitle,
                                    const QStringList& otherButtonTitles);

    QString title() const { return title_; }
    QString message() const { return message_; }
    int cancelButtonIndex() const { return 0; }
    int numberOfButtons() const { return static_cast<int>(buttonsByIndex_.size()); }
    QString buttonTitleAtIndex(int buttonIndex) const;
    // The button with `buttonIndex`, or null.
    QAbstractButton* buttonAtIndex(int buttonIndex) const;

private:
    AlertView(QWidget* parent, const QString& title, const QString& message,
              std::weak_ptr<AlertViewDelegate> delegate, const QString& cancelButtonTitle,
              const QStringList& otherButtonTitles);
    void answer();

    QString title_;
    QString message_;
    std::weak_ptr<AlertViewDelegate> delegate_;
    std::vector<QAbstractButton*> buttonsByIndex_;  // owned by the message box
};

}  // namespace platform
