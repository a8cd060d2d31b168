#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QVariantMap>
#include <optional>

namespace test_support {

// A dbus-daemon of the test's own, standing in for the system bus so no test ever reaches the
// machine's. It listens on a fixed socket in its own folder, so it can be stopped and started
// again at the same address. Stopped when the object goes.
class PrivateSystemBus {
public:
    PrivateSystemBus();  // started
    ~PrivateSystemBus();
    PrivateSystemBus(const PrivateSystemBus&) = delete;
    PrivateSystemBus& operator=(const PrivateSystemBus&) = delete;

    // Whether a daemon can be started here at all (dbus-daemon installed, a folder for it).
    bool isAvailable() const { return !address_.isEmpty(); }
    bool isRunning() const { return running_; }
    // Valid whether or not the daemon runs right now.
    QString address() const { return address_; }
    // A connection of its own to this bus (never QDBusConnection::systemBus()), while running.
    QDBusConnection connection() const;

    bool start();
    void stop();

private:
    QTemporaryDir dir_;
    QString daemonProgram_;
    QString configPath_;
    QProcess daemon_;
    QString address_;
    QString connectionName_;
    bool running_ = false;
};

// The display device that a mock UPower reports from its first answer on.
struct DisplayDeviceSetup {
    uint state = 2;  // discharging
    double percentage = 50.0;
    bool isPresent = true;
};

// python-dbusmock's UPower template on a private bus. Stopped when the object goes. A newer
// mock takes the name over from an older one that still runs.
class UPowerMock {
public:
    // Without `setup`, the template's display device: no battery, like a desktop.
    explicit UPowerMock(const PrivateSystemBus& bus,
                        std::optional<DisplayDeviceSetup> setup = std::nullopt);
    ~UPowerMock();
    UPowerMock(const UPowerMock&) = delete;
    UPowerMock& operator=(const UPowerMock&) = delete;

    // True once it owns the name and its display device answers.
    bool isRunning() const { return running_; }
    // The mock's unique name on the bus.
    QString uniqueName() const { return uniqueName_; }

    // Sets the display device up as a battery (type 2) in `state` at `percentage`.
    bool setupDisplayDevice(uint state, double percentage, bool isPresent);
    // Changes some properties of the display device; each emits PropertiesChanged.
    bool setDisplayDeviceProperties(const QVariantMap& properties);

    // Freezes the process: it keeps its name but answers nothing until resume().
    void pause();
    void resume();
    // Ends the process and waits until its name is gone from the bus.
    void stop();

private:
    bool callMock(const QString& method, const QVariantList& arguments);

    QDBusConnection bus_;
    QProcess mock_;
    QString uniqueName_;
    bool running_ = false;
    bool paused_ = false;
};

}  // namespace test_support
