/*
 * Keeps one process-wide device that answers for the idiom, the machine name and the battery. A
 * battery source is made only when monitoring is first switched on, unless one was handed in
 * before. Its change signals come to the device, which reads the value afresh and posts it as a
 * notification. The monitoring flag gates both readings and notifications, so with it off the
 * battery reads as unknown and nothing is posted.
 */
#include "platform/Device.h"

#include <sys/utsname.h>

#include <QCoreApplication>

#include "platform/NotificationCenter.h"

namespace platform {

const QString BatteryStateDidChangeNotification = QStringLiteral("BatteryStateDidChange");
const QString BatteryLevelDidChangeNotification = QStringLiteral("BatteryLevelDidChange");

Device& Device::currentDevice() {
    static Device device;
    return device;
}

// The settings are copied once, on the first use of the device, so the command line must be parsed
// before that; later changes to the configuration do not arrive here.
Device::Device() {
    const Configuration& configuration = Configuration::current();
    idiom_ = configuration.idiom;
    machine_ = configuration.machineIdentifier;
    // The backend may hold a bus connection or timers: let it go with the application,
    // not during static destruction.
    if (QCoreApplication* app = QCoreApplication::instance()) {
        connect(app, &QObject::destroyed, this, [this] {
            monitoring_ = false;
            backend_.reset();
        });
    }
}

// No value means the device does not answer the query; the idiom is then set to phone as a plain
// fallback.
void Device::setUserInterfaceIdiom(std::optional<UserInterfaceIdiom> idiom) {
    answersIdiomQuery_ = idiom.has_value();
    idiom_ = idiom.value_or(UserInterfaceIdiom::Phone);
}

QString Device::machineIdentifier() const {
    // An override wins; otherwise the system is asked on each call, and a failure gives an empty
    // string.
    if (!machine_.isEmpty()) return machine_;
    utsname name{};
    if (uname(&name) != 0) return {};
    return QString::fromLocal8Bit(name.machine);
}

void Device::setBatteryMonitoringEnabled(bool enabled) {
    if (enabled == monitoring_) return;
    if (enabled) {
        BatteryBackend& source = backend();  // made before monitoring counts, so nothing is posted
        monitoring_ = true;
        source.start();
    } else {
        // Cleared before the source stops, so a change signalled while stopping posts nothing.
        monitoring_ = false;
        if (backend_) backend_->stop();
    }
}

float Device::batteryLevel() const {
    // The source can be null even while monitoring, after a null one was handed in.
    return monitoring_ && backend_ ? backend_->level() : -1.0f;
}

BatteryState Device::batteryState() const {
    return monitoring_ && backend_ ? backend_->state() : BatteryState::Unknown;
}

void Device::setBatteryBackend(std::unique_ptr<BatteryBackend> backend) {
    // Read before the swap for comparison afterwards: going from 0.5 to 0.8 while still charging
    // posts the level but not the state. With monitoring off, the function returns before
    // comparing.
    const float oldLevel = batteryLevel();
    const BatteryState oldState = batteryState();
    if (backend_) {
        backend_->stop();
        backend_->disconnect(this);
    }
    backend_ = std::move(backend);
    if (!backend_) return;  // the default one is made again on the next need
    connect(backend_.get(), &BatteryBackend::levelChanged, this, &Device::onBackendLevelChanged);
    connect(backend_.get(), &BatteryBackend::stateChanged, this, &Device::onBackendStateChanged);
    if (!monitoring_) return;
    backend_->start();
    // A new source is a change like any other for those who watch the battery.
    if (batteryLevel() != oldLevel) postLevel();
    if (batteryState() != oldState) postState();
}

BatteryBackend& Device::backend() {
    // Going through the setter connects the signals. Monitoring is still off at this point, so the
    // setter does not start the source and the caller does.
    if (!backend_) setBatteryBackend(makeDefaultBatteryBackend());
    return *backend_;
}

void Device::onBackendLevelChanged() {
    if (monitoring_) postLevel();
}

void Device::onBackendStateChanged() {
    if (monitoring_) postState();
}

void Device::postLevel() {
    NotificationCenter::defaultCenter().postNotificationName(
        BatteryLevelDidChangeNotification, this,
        QVariantMap{{QStringLiteral("batteryLevel"), batteryLevel()}});
}

void Device::postState() {
    NotificationCenter::defaultCenter().postNotificationName(
        BatteryStateDidChangeNotification, this,
        QVariantMap{{QStringLiteral("batteryState"), batteryStateName(batteryState())}});
}

bool isPadIdiom() {
    const Device& device = Device::currentDevice();
    return device.answersIdiomQuery() && device.userInterfaceIdiom() != UserInterfaceIdiom::Phone;
}

}  // namespace platform
