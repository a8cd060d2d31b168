#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <vector>

namespace platform {

struct Notification {
    QString name;
    const QObject* object = nullptr;
    std::optional<QVariantMap> userInfo;  // none when the poster gave none
};

// Delivers posted notifications to the observers of their name, on the main thread.
// An observer that has been destroyed is never called.
class NotificationCenter {
public:
    static NotificationCenter& defaultCenter();

    // `object` filters by sender; null observes every sender.
    void addObserver(QObject* observer, std::function<void(const Notification&)> handler,
                     const QString& name, const QObject* object = nullptr);
    void removeObserver(QObject* observer);
    // Posts synchronously when called on the main thread, else queues to it.
    void postNotification(const Notification& notification);
    void postNotificationName(const QString& name, const QObject* object = nullptr,
                              std::optional<QVariantMap> userInfo = std::nullopt);

private:
    struct Entry {
        QPointer<QObject> observer;
        std::function<void(const Notification&)> handler;
        QString name;
        const QObject* object;
        quint64 id = 0;  // tells a removed entry from a new one at the same place
    };
    void deliver(const Notification& notification);
    bool isRegistered(quint64 id) const;
    void pruneDestroyedObservers();

    std::vector<Entry> entries_;
    quint64 nextId_ = 1;
};

// Renders a notification's user information for a log line: "(null)" for none.
QString describeUserInfo(const std::optional<QVariantMap>& userInfo);

}  // namespace platform
