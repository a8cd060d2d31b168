#pragma once

#include <QObject>
#include <QString>
#include <functional>

namespace platform {

// A button of a navigation bar: a title and the action its tap sends.
class BarButtonItem : public QObject {
    Q_OBJECT
public:
    enum class SystemItem { Done };
    using Action = std::function<void()>;

    BarButtonItem(SystemItem item, Action action, QObject* parent = nullptr)
        : BarButtonItem(titleOf(item), std::move(action), parent) {}
    BarButtonItem(QString title, Action action, QObject* parent = nullptr)
        : QObject(parent), title_(std::move(title)), action_(std::move(action)) {}

    QString title() const { return title_; }
    void trigger() const {
        if (action_) action_();
    }

private:
    static QString titleOf(SystemItem) { return QStringLiteral("Done"); }

    QString title_;
    Action action_;
};

}  // namespace platform
