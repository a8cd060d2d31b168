#pragma once

#include <QObject>
#include <QString>
#include <memory>

namespace platform {

enum class BatteryState { Unknown = 0, Unplugged = 1, Charging = 2, Full = 3 };

// "unknown", "unplugged", "charging" or "full": the value of a state notification's user info.
QString batteryStateName(BatteryState state);

// A source of battery readings. level() is 0.0 to 1.0, or -1.0 when it cannot be told.
// Emits levelChanged / stateChanged only when the value really changed.
class BatteryBackend : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual float level() const = 0;
    virtual BatteryState state() const = 0;

Q_SIGNALS:
    void levelChanged();
    void stateChanged();
};

// UPower's display device on the system bus, following its PropertiesChanged signal and the
// service's coming, going and changing hands. Never waits for the service: until it answers,
// and while it is gone or has no battery present, the reading is `fallback`'s (unknown when
// null). The bus itself may also go and come back.
std::unique_ptr<BatteryBackend> makeUPowerBatteryBackend(std::unique_ptr<BatteryBackend> fallback);
// The same on the bus at `busAddress` (tests hand in a private bus), looked for again every
// `busRetryMs` while it cannot be reached.
std::unique_ptr<BatteryBackend> makeUPowerBatteryBackend(std::unique_ptr<BatteryBackend> fallback,
                                                         const QString& busAddress, int busRetryMs);
// The kernel's power_supply folder (/sys/class/power_supply by default), polled for changes.
// Returns null when it holds no battery.
std::unique_ptr<BatteryBackend> makeSysfsBatteryBackend(const QString& powerSupplyDir = {},
                                                        int pollIntervalMs = 5000);
// Always unknown.
std::unique_ptr<BatteryBackend> makeUnknownBatteryBackend();
// UPower, falling back to the kernel's files when they hold a battery, else to unknown.
std::unique_ptr<BatteryBackend> makeDefaultBatteryBackend();

}  // namespace platform
