#include "support/PrivateSystemBus.h"

#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDeadlineTimer>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <atomic>

namespace test_support {

namespace {

constexpr int startTimeoutMs = 10000;

const QString upowerService = QStringLiteral("org.freedesktop.UPower");
const QString displayDevicePath = QStringLiteral("/org/freedesktop/UPower/devices/DisplayDevice");

// Lets anyone own any name and talk to anyone: only this test's processes are on it.
const char* const busConfig = R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow receive_sender="*"/>
    <allow eavesdrop="true"/>
  </policy>
</busconfig>
)";

void stopProcess(QProcess& process) {
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

}  // namespace

PrivateSystemBus::PrivateSystemBus() {
    static std::atomic<int> counter{0};
    connectionName_ = QStringLiteral("private-system-bus-%1").arg(counter++);
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (!dir_.isValid() || daemon.isEmpty()) return;

    const QString configPath = dir_.filePath(QStringLiteral("bus.conf"));
    QFile config(configPath);
    if (!config.open(QIODevice::WriteOnly)) return;
    config.write(QString::fromLatin1(busConfig).arg(dir_.path()).toUtf8());
    config.close();

    daemon_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    daemon_.start(daemon, {QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                           QStringLiteral("--config-file=") + configPath});
    if (!daemon_.waitForStarted(startTimeoutMs)) return;
    // The daemon prints its address once it listens.
    const QDeadlineTimer deadline(startTimeoutMs);
    QByteArray output;
    while (!output.contains('\n') && !deadline.hasExpired()) {
        if (!daemon_.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) break;
        output += daemon_.readAllStandardOutput();
    }
    const QString address = QString::fromUtf8(output).trimmed();
    if (address.isEmpty()) {
        stopProcess(daemon_);
        return;
    }
    if (!QDBusConnection::connectToBus(address, connectionName_).isConnected()) {
        QDBusConnection::disconnectFromBus(connectionName_);
        stopProcess(daemon_);
        return;
    }
    address_ = address;
}

PrivateSystemBus::~PrivateSystemBus() {
    QDBusConnection::disconnectFromBus(connectionName_);
    stopProcess(daemon_);
}

QDBusConnection PrivateSystemBus::connection() const {
    return QDBusConnection(connectionName_);
}

UPowerMock::UPowerMock(const PrivateSystemBus& bus) : bus_(bus.connection()) {
    if (!bus.isRunning() || !QFile::exists(QStringLiteral("/usr/bin/python3"))) return;

    QDBusServiceWatcher watcher(upowerService, bus_, QDBusServiceWatcher::WatchForRegistration);
    QSignalSpy registered(&watcher, &QDBusServiceWatcher::serviceRegistered);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), bus.address());
    mock_.setProcessEnvironment(environment);
    mock_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    mock_.setStandardOutputFile(QProcess::nullDevice());
    mock_.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--system"),
                 QStringLiteral("-t"), QStringLiteral("upower")});
    if (!mock_.waitForStarted(startTimeoutMs)) return;

    // Ready once it owns the name and its display device answers.
    const QDeadlineTimer deadline(startTimeoutMs);
    if (!bus_.interface()->isServiceRegistered(upowerService) &&
        !registered.wait(static_cast<int>(deadline.remainingTime()))) {
        stopProcess(mock_);
        return;
    }
    while (!deadline.hasExpired()) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            upowerService, displayDevicePath, QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("GetAll"));
        call << QStringLiteral("org.freedesktop.UPower.Device");
        const QDBusReply<QVariantMap> reply =
            bus_.call(call, QDBus::Block, static_cast<int>(deadline.remainingTime()));
        if (reply.isValid()) {
            running_ = true;
            return;
        }
        QTest::qWait(20);
    }
    stopProcess(mock_);
}

UPowerMock::~UPowerMock() {
    stopProcess(mock_);
}

bool UPowerMock::setupDisplayDevice(uint state, double percentage, bool isPresent) {
    QDBusInterface mock(upowerService, QStringLiteral("/org/freedesktop/UPower"),
                        QStringLiteral("org.freedesktop.DBus.Mock"), bus_);
    const QDBusMessage reply = mock.call(
        QStringLiteral("SetupDisplayDevice"), 2u /* battery */, state, percentage,
        percentage /* energy */, 100.0 /* energy full */, 10.0 /* energy rate */, qlonglong{3600},
        qlonglong{0}, isPresent, QStringLiteral("battery"), 1u /* no warning */);
    return reply.type() == QDBusMessage::ReplyMessage;
}

bool UPowerMock::setDisplayDeviceProperties(const QVariantMap& properties) {
    QDBusInterface mock(upowerService, QStringLiteral("/org/freedesktop/UPower"),
                        QStringLiteral("org.freedesktop.DBus.Mock"), bus_);
    const QDBusMessage reply =
        mock.call(QStringLiteral("SetDeviceProperties"),
                  QVariant::fromValue(QDBusObjectPath(displayDevicePath)), properties);
    return reply.type() == QDBusMessage::ReplyMessage;
}

}  // namespace test_support
