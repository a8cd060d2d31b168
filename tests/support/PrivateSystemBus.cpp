/*
 * Runs a dbus-daemon and a mock UPower service as child processes and reports each as running only
 * after it has really answered. The bus writes its configuration once, starts the daemon, waits
 * for its address line and opens a named Qt connection. A mock takes that connection, launches
 * Python with the bus address in its environment, then waits for the service name to change hands
 * and for a first reply. The bus therefore has to be running before a mock is constructed.
 * Failures throw nothing: they leave isRunning() false.
 */
#include "support/PrivateSystemBus.h"

#include <signal.h>

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStandardPaths>
#include <atomic>

namespace test_support {

namespace {

// Limits each wait separately: launching a process has its own allowance, and the deadline set
// after it covers the rest of the startup.
constexpr int startTimeoutMs = 10000;

const QString upowerService = QStringLiteral("org.freedesktop.UPower");
const QString upowerPath = QStringLiteral("/org/freedesktop/UPower");
const QString displayDevicePath = QStringLiteral("/org/freedesktop/UPower/devices/DisplayDevice");
const QString mockInterface = QStringLiteral("org.freedesktop.DBus.Mock");

// Lets anyone own any name and talk to anyone: only this test's processes are on it.
const char* const busConfig = R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=%1</listen>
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

// Asks politely, then kills after three seconds, so a stuck child holds a test up for about six
// seconds at most. Waiting also reaps the child. A process that has already ended is left alone,
// which makes repeated stops harmless.
void stopProcess(QProcess& process) {
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

// The state check matters: processId() is 0 when nothing runs, and kill() with 0 would signal the
// test's own process group.
void signalProcess(const QProcess& process, int signalNumber) {
    if (process.state() != QProcess::NotRunning)
        ::kill(static_cast<pid_t>(process.processId()), signalNumber);
}

// Qt looks connections up by name, and connecting under a name still in use returns the old
// connection. Counting up (private-system-bus-0, then -1) gives each start a new one.
QString nextConnectionName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("private-system-bus-%1").arg(counter++);
}

}  // namespace

// address_ is set only after the configuration has been written, so any early return leaves it
// empty and isAvailable() false.
PrivateSystemBus::PrivateSystemBus() {
    daemonProgram_ = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (!dir_.isValid() || daemonProgram_.isEmpty()) return;
    const QString socketPath = dir_.filePath(QStringLiteral("bus-socket"));
    configPath_ = dir_.filePath(QStringLiteral("bus.conf"));
    QFile config(configPath_);
    if (!config.open(QIODevice::WriteOnly)) return;
    config.write(QString::fromLatin1(busConfig).arg(socketPath).toUtf8());
    config.close();
    address_ = QStringLiteral("unix:path=") + socketPath;
    start();
}

PrivateSystemBus::~PrivateSystemBus() {
    stop();
}

// Looks the connection up by name; once stop() has removed that name, the result is a connection
// that isn't connected.
QDBusConnection PrivateSystemBus::connection() const {
    return QDBusConnection(connectionName_);
}

bool PrivateSystemBus::start() {
    if (running_) return true;
    if (!isAvailable()) return false;
    QFile::remove(dir_.filePath(QStringLiteral("bus-socket")));  // left by an earlier daemon
    daemon_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // --nofork keeps the daemon our direct child, so stopProcess reaches it. The address goes to
    // descriptor 1, the standard output read below, while errors pass through to the test's own.
    daemon_.start(daemonProgram_, {QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                                   QStringLiteral("--config-file=") + configPath_});
    if (!daemon_.waitForStarted(startTimeoutMs)) return false;
    // The daemon prints its address once it listens.
    const QDeadlineTimer deadline(startTimeoutMs);
    // The line may arrive in pieces, so collect until the newline. A daemon that exits early ends
    // the wait at once instead of using up the deadline.
    QByteArray output;
    while (!output.contains('\n') && !deadline.hasExpired()) {
        if (!daemon_.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) break;
        output += daemon_.readAllStandardOutput();
    }
    connectionName_ = nextConnectionName();
    // Without a complete line no connection is tried. Either failure drops the name and ends the
    // daemon, so start() can be called again.
    if (!output.contains('\n') ||
        !QDBusConnection::connectToBus(address_, connectionName_).isConnected()) {
        QDBusConnection::disconnectFromBus(connectionName_);
        stopProcess(daemon_);
        return false;
    }
    running_ = true;
    return true;
}

// The configuration and address_ stay, so a later start() brings the bus back at the same address
// under a new connection name.
void PrivateSystemBus::stop() {
    if (!connectionName_.isEmpty()) QDBusConnection::disconnectFromBus(connectionName_);
    stopProcess(daemon_);
    running_ = false;
}

// bus_ keeps the connection that was open at construction; a restarted bus opens another, which
// this mock doesn't pick up.
UPowerMock::UPowerMock(const PrivateSystemBus& bus, std::optional<DisplayDeviceSetup> setup)
    : bus_(bus.connection()) {
    if (!bus.isRunning() || !QFile::exists(QStringLiteral("/usr/bin/python3"))) return;

    // Ready once the name has a new owner (a mock may take it over from another) and that
    // owner answers.
    QDBusServiceWatcher watcher(upowerService, bus_, QDBusServiceWatcher::WatchForOwnerChange);
    // Watching begins before the process is launched, so a quick change of owner can't be missed.
    // With no earlier owner, previousOwner is empty.
    QSignalSpy ownerChanges(&watcher, &QDBusServiceWatcher::serviceOwnerChanged);
    const QString previousOwner = bus_.interface()->serviceOwner(upowerService).value();

    QStringList arguments{QStringLiteral("-m"), QStringLiteral("dbusmock"),
                          QStringLiteral("--system"), QStringLiteral("-t")};
    if (setup) {
        // The default setup becomes {"IsPresent":true,"Percentage":50,"State":2}.
        const QJsonObject parameters{{QStringLiteral("State"), static_cast<int>(setup->state)},
                                     {QStringLiteral("Percentage"), setup->percentage},
                                     {QStringLiteral("IsPresent"), setup->isPresent}};
        arguments << QStringLiteral(TEST_SOURCE_DIR "/support/upower_battery_template.py")
                  << QStringLiteral("-p")
                  << QString::fromUtf8(QJsonDocument(parameters).toJson(QJsonDocument::Compact));
    } else {
        arguments << QStringLiteral("upower");
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // --system makes the mock use the system bus, and this variable points that at the private
    // one.
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), bus.address());
    mock_.setProcessEnvironment(environment);
    mock_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    mock_.setStandardOutputFile(QProcess::nullDevice());
    mock_.start(QStringLiteral("/usr/bin/python3"), arguments);
    if (!mock_.waitForStarted(startTimeoutMs)) return;

    const QDeadlineTimer deadline(startTimeoutMs);
    while (uniqueName_.isEmpty() && !deadline.hasExpired()) {
        // A change already recorded is used first, since wait() only notices new ones.
        if (ownerChanges.isEmpty() &&
            !ownerChanges.wait(static_cast<int>(deadline.remainingTime())))
            break;
        // Argument 2 is the new owner. In a takeover from :1.1, an empty owner may come first and
        // is skipped; the following :1.5 is accepted.
        const QString newOwner = ownerChanges.takeFirst().at(2).toString();
        if (!newOwner.isEmpty() && newOwner != previousOwner) uniqueName_ = newOwner;
    }
    if (uniqueName_.isEmpty()) {
        stopProcess(mock_);
        return;
    }
    // The mock serves nothing before its objects are in place, so its first answer is whole.
    QDBusMessage call = QDBusMessage::createMethodCall(
        uniqueName_, displayDevicePath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("GetAll"));
    call << QStringLiteral("org.freedesktop.UPower.Device");
    // Addressed to the unique name, so an older mock can't answer in its place. The call gets only
    // what is left of the deadline.
    const QDBusReply<QVariantMap> reply =
        bus_.call(call, QDBus::Block, static_cast<int>(deadline.remainingTime()));
    running_ = reply.isValid();
    if (!running_) stopProcess(mock_);
}

UPowerMock::~UPowerMock() {
    stop();
}

// An error reply and a timeout both give false; a paused mock therefore blocks the caller for the
// full ten seconds first.
bool UPowerMock::callMock(const QString& method, const QVariantList& arguments) {
    // A plain message rather than a QDBusInterface: no introspection, nothing cached.
    QDBusMessage call =
        QDBusMessage::createMethodCall(uniqueName_, upowerPath, mockInterface, method);
    call.setArguments(arguments);
    return bus_.call(call, QDBus::Block, startTimeoutMs).type() == QDBusMessage::ReplyMessage;
}

// Energy repeats the percentage against a full charge of 100, so the two agree: 40 percent is 40
// of 100. The exact C++ types matter, because they decide the D-Bus types sent.
bool UPowerMock::setupDisplayDevice(uint state, double percentage, bool isPresent) {
    return callMock(QStringLiteral("SetupDisplayDevice"),
                    {2u /* battery */, state, percentage, percentage /* energy */,
                     100.0 /* energy full */, 10.0 /* energy rate */, qlonglong{3600}, qlonglong{0},
                     isPresent, QStringLiteral("battery"), 1u /* no warning */});
}

bool UPowerMock::setDisplayDeviceProperties(const QVariantMap& properties) {
    // Wrapped so that it travels as an object path, not as a plain string.
    return callMock(QStringLiteral("SetDeviceProperties"),
                    {QVariant::fromValue(QDBusObjectPath(displayDevicePath)), properties});
}

// SIGSTOP can't be caught, and the process keeps its bus connection open while frozen, so no owner
// change is signalled.
void UPowerMock::pause() {
    signalProcess(mock_, SIGSTOP);
    paused_ = true;
}

void UPowerMock::resume() {
    signalProcess(mock_, SIGCONT);
    paused_ = false;
}

void UPowerMock::stop() {
    if (paused_) resume();  // a stopped process would hold its termination signal
    stopProcess(mock_);
    running_ = false;
}

}  // namespace test_support
