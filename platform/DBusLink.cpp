#include "platform/DBusLink.h"

#include <algorithm>
#include <atomic>

namespace platform {

namespace {

// libdbus delivers this signal locally, without any daemon, when the connection breaks.
const QString localPath = QStringLiteral("/org/freedesktop/DBus/Local");
const QString localInterface = QStringLiteral("org.freedesktop.DBus.Local");
const QString disconnectedSignal = QStringLiteral("Disconnected");

QString uniqueConnectionName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("platform-dbus-link-%1").arg(counter++);
}

}  // namespace

DBusLink::DBusLink(const QString& address, int retryIntervalMs, QObject* parent)
    : QObject(parent), address_(address), retryIntervalMs_(std::max(retryIntervalMs, 1)) {
    retry_.setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, &DBusLink::tryConnect);
}

DBusLink::~DBusLink() {
    close();
}

void DBusLink::open() {
    if (connected_ || retry_.isActive()) return;
    retry_.start(0);
}

void DBusLink::close() {
    retry_.stop();
    dropConnection();
}

void DBusLink::tryConnect() {
    // Connecting is synchronous in Qt: a local socket and the daemon's Hello. A missing bus
    // fails at once; the services on the bus are never asked anything here.
    name_ = uniqueConnectionName();
    QDBusConnection bus = address_.isEmpty()
                              ? QDBusConnection::connectToBus(QDBusConnection::SystemBus, name_)
                              : QDBusConnection::connectToBus(address_, name_);
    if (!bus.isConnected() || !bus.connect(QString(), localPath, localInterface, disconnectedSignal,
                                           this, SLOT(onBusDisconnected()))) {
        QDBusConnection::disconnectFromBus(name_);
        name_.clear();
        retry_.start(retryIntervalMs_);
        return;
    }
    connected_ = true;
    Q_EMIT connected();
}

void DBusLink::onBusDisconnected() {
    if (!connected_) return;
    connected_ = false;
    Q_EMIT disconnected();        // the dead connection is still there for listeners to unhook from
    if (name_.isEmpty()) return;  // closed by a listener meanwhile
    dropConnection();
    retry_.start(retryIntervalMs_);
}

void DBusLink::dropConnection() {
    if (name_.isEmpty()) return;
    QDBusConnection(name_).disconnect(QString(), localPath, localInterface, disconnectedSignal,
                                      this, SLOT(onBusDisconnected()));
    QDBusConnection::disconnectFromBus(name_);
    name_.clear();
    connected_ = false;
}

}  // namespace platform
