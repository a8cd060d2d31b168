#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QTimer>

namespace platform {

// A connection of its own to one D-Bus bus that notices when the bus goes away and connects
// again once it is back. Qt's shared QDBusConnection::systemBus() cannot do that: once its
// daemon has gone it stays disconnected for the life of the process.
class DBusLink : public QObject {
    Q_OBJECT
public:
    // `address` empty means the system bus (DBUS_SYSTEM_BUS_ADDRESS, else the standard socket).
    DBusLink(const QString& address, int retryIntervalMs, QObject* parent = nullptr);
    ~DBusLink() override;
    DBusLink(const DBusLink&) = delete;
    DBusLink& operator=(const DBusLink&) = delete;

    // Connects on a later pass of the event loop, so the caller's work (the first frame, say)
    // comes first, then every retry interval while the bus cannot be reached.
    void open();
    // Disconnects and stops trying; emits nothing.
    void close();

    bool isConnected() const { return connected_; }
    // The live connection: meaningful from connected() until disconnected() has been handled.
    QDBusConnection connection() const { return QDBusConnection(name_); }

Q_SIGNALS:
    void connected();
    void disconnected();

private Q_SLOTS:
    void onBusDisconnected();

private:
    void tryConnect();
    void dropConnection();

    QString address_;
    int retryIntervalMs_;
    QString name_;
    QTimer retry_;
    bool connected_ = false;
};

}  // namespace platform
