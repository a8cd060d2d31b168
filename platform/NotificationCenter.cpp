/*
 * Keeps a list of registrations and, for each posted notification, calls the handlers whose name
 * and sender match. A post from another thread is queued to the application's thread; without an
 * application object it is delivered at once on the caller's. The list is not locked, so observers
 * must be added and removed on the delivering thread.
 */
#include "platform/NotificationCenter.h"

#include <QCoreApplication>
#include <QStringList>
#include <QThread>
#include <algorithm>

namespace platform {

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

void NotificationCenter::addObserver(QObject* observer,
                                     std::function<void(const Notification&)> handler,
                                     const QString& name, const QObject* object) {
    if (!observer || !handler) return;
    pruneDestroyedObservers();
    entries_.push_back({observer, std::move(handler), name, object, nextId_++});
}

// Drops all of the observer's registrations, whatever their name or sender.
void NotificationCenter::removeObserver(QObject* observer) {
    std::erase_if(entries_, [observer](const Entry& entry) {
        return entry.observer.isNull() || entry.observer.data() == observer;
    });
}

void NotificationCenter::postNotification(const Notification& notification) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread()) {
        // Observers are main-thread objects: hand the notification over to that thread.
        QMetaObject::invokeMethod(
            app, [this, notification] { deliver(notification); }, Qt::QueuedConnection);
        return;
    }
    deliver(notification);
}

void NotificationCenter::postNotificationName(const QString& name, const QObject* object,
                                              std::optional<QVariantMap> userInfo) {
    postNotification({name, object, std::move(userInfo)});
}

void NotificationCenter::deliver(const Notification& notification) {
    pruneDestroyedObservers();
    // A handler may add or remove observers: walk over a copy and re-check each entry.
    std::vector<Entry> matching;
    for (const Entry& entry : entries_) {
        // The sender is compared by address only, never dereferenced.
        if (entry.name == notification.name &&
            (!entry.object || entry.object == notification.object)) {
            matching.push_back(entry);
        }
    }
    for (const Entry& entry : matching) {
        // If the first handler removes the second entry, that id is gone from entries_ and its
        // copy is skipped. An entry added meanwhile is not in the copy and waits for the next
        // post.
        if (entry.observer.isNull() || !isRegistered(entry.id)) continue;
        entry.handler(notification);
    }
}

bool NotificationCenter::isRegistered(quint64 id) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [id](const Entry& entry) { return entry.id == id; });
}

void NotificationCenter::pruneDestroyedObservers() {
    std::erase_if(entries_, [](const Entry& entry) { return entry.observer.isNull(); });
}

namespace {

QString quoted(QString text) {
    // Backslashes go first; otherwise those added for quotes and line breaks would be doubled.
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('"'), QLatin1String("\\\""))
        .replace(QLatin1Char('\n'), QLatin1String("\\n"))
        .replace(QLatin1Char('\r'), QLatin1String("\\r"));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

}  // namespace

// Pairs come out in the map's key order, as in {a = "1"; b = "2";}, and an empty map gives {}.
QString describeUserInfo(const std::optional<QVariantMap>& userInfo) {
    if (!userInfo) return QStringLiteral("(null)");
    QStringList pairs;
    for (auto it = userInfo->cbegin(); it != userInfo->cend(); ++it) {
        const QVariant& value = it.value();
        // A value with no string form shows its type name instead.
        const QString text = value.canConvert<QString>()
                                 ? value.toString()
                                 : QString::fromLatin1(value.typeName() ? value.typeName() : "");
        // One arg() call fills both places, so a "%2" inside a key stays as it is.
        pairs << QStringLiteral("%1 = %2;").arg(it.key(), quoted(text));
    }
    return QLatin1Char('{') + pairs.join(QLatin1Char(' ')) + QLatin1Char('}');
}

}  // namespace platform
