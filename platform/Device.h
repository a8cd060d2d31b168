#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

#include "platform/BatteryBackend.h"
#include "platform/Configuration.h"

namespace platform {

extern const QString BatteryStateDidChangeNotification;
extern const QString BatteryLevelDidChangeNotification;

// The current device: its idiom, its battery and its machine identifier.
class Device : public QObject {
    Q_OBJECT
public:
    static Device& currentDevice();

    // Whether the device answers the user-interface-idiom query at all, and its answer.
    bool answersIdiomQuery() const { return answersIdiomQuery_; }
    UserInterfaceIdiom userInterfaceIdiom() const { return idiom_; }
    void setUserInterfaceIdiom(std::optional<UserInterfaceIdiom> idiom);

    QString machineIdentifier() const;  // the override, else uname's machine field
    void setMachineIdentifier(const QString& identifier) { machine_ = identifier; }

    bool isBatteryMonitoringEnabled() const { return monitoring_; }
    void setBatteryMonitoringEnabled(bool enabled);
    // 0.0 to 1.0, or -1.0 when unknown or when monitoring is off.
    float batteryLevel() const;
    // Unknown when monitoring is off.
    BatteryState batteryState() const;

    // Replaces the battery source (the default one is chosen on first use).
    void setBatteryBackend(std::unique_ptr<BatteryBackend> backend);

private:
    Device();
    BatteryBackend& backend();
    void postLevel();
    void postState();
    void onBackendLevelChanged();
    void onBackendStateChanged();

    bool answersIdiomQuery_ = true;
    UserInterfaceIdiom idiom_ = UserInterfaceIdiom::Phone;
    QString machine_;
    bool monitoring_ = false;
    std::unique_ptr<BatteryBackend> backend_;
};

// The test by which both layouts are picked: the device answers the idiom query and is no phone.
bool isPadIdiom();

// The human-readable model name of a machine identifier; `mainScreenWidth` is none when there
// is no main screen.
QString modelNameForMachine(const QString& machine, std::optional<float> mainScreenWidth);
// The current device's model name, from its machine identifier and the main screen.
QString deviceModelName();

}  // namespace platform
