#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QVariantMap>
#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/BatteryBackend.h"

namespace platform {

namespace {

const QString upowerService = QStringLiteral("org.freedesktop.UPower");
const QString displayDevicePath = QStringLiteral("/org/freedesktop/UPower/devices/DisplayDevice");
const QString deviceInterface = QStringLiteral("org.freedesktop.UPower.Device");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// Long enough for a busy daemon, short enough not to freeze the start-up when it hangs.
constexpr int callTimeoutMs = 2000;

// UPower's device states, read the way desktop shells read them.
BatteryState stateFromUPower(uint state) {
    switch (state) {
        case 1:  // charging
        case 5:  // pending charge
            return BatteryState::Charging;
        case 2:  // discharging
        case 3:  // empty
        case 6:  // pending discharge
            return BatteryState::Unplugged;
        case 4:  // fully charged
            return BatteryState::Full;
        default:
            return BatteryState::Unknown;
    }
}

std::optional<QVariantMap> readDisplayDevice(const QDBusConnection& bus) {
    if (!bus.isConnected()) return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(
        upowerService, displayDevicePath, propertiesInterface, QStringLiteral("GetAll"));
    call << deviceInterface;
    const QDBusReply<QVariantMap> reply = bus.call(call, QDBus::Block, callTimeoutMs);
    if (!reply.isValid()) return std::nullopt;
    return reply.value();
}

// UPower's display device: the combined battery that desktop shells show.
class UPowerBatteryBackend final : public BatteryBackend {
    Q_OBJECT
public:
    UPowerBatteryBackend(const QDBusConnection& bus, const QVariantMap& properties) : bus_(bus) {
        apply(properties);
    }
    ~UPowerBatteryBackend() override { stop(); }

    void start() override {
        if (listening_) return;
        // The daemon pushes every change; no polling.
        listening_ = bus_.connect(upowerService, displayDevicePath, propertiesInterface,
                                  QStringLiteral("PropertiesChanged"), this,
                                  SLOT(onPropertiesChanged(QString, QVariantMap, QStringList)));
        refresh();  // catch up with whatever changed while nobody listened
    }

    void stop() override {
        if (!listening_) return;
        bus_.disconnect(upowerService, displayDevicePath, propertiesInterface,
                        QStringLiteral("PropertiesChanged"), this,
                        SLOT(onPropertiesChanged(QString, QVariantMap, QStringList)));
        listening_ = false;
    }

    float level() const override { return present_ ? level_ : -1.0f; }
    BatteryState state() const override { return present_ ? state_ : BatteryState::Unknown; }

private Q_SLOTS:
    void onPropertiesChanged(const QString& interface, const QVariantMap& changed,
                             const QStringList& invalidated) {
        if (interface != deviceInterface) return;
        if (!invalidated.isEmpty()) {
            refresh();
            return;
        }
        apply(changed);
    }

private:
    void refresh() {
        if (const auto properties = readDisplayDevice(bus_)) apply(*properties);
    }

    // Takes the properties present in `properties`, keeps the others, and signals what moved.
    void apply(const QVariantMap& properties) {
        const float oldLevel = level();
        const BatteryState oldState = state();
        if (const auto it = properties.find(QStringLiteral("IsPresent")); it != properties.end())
            present_ = it->toBool();
        if (const auto it = properties.find(QStringLiteral("Percentage")); it != properties.end()) {
            bool ok = false;
            const double percentage = it->toDouble(&ok);
            level_ = ok && std::isfinite(percentage)
                         ? static_cast<float>(std::clamp(percentage / 100.0, 0.0, 1.0))
                         : -1.0f;
        }
        if (const auto it = properties.find(QStringLiteral("State")); it != properties.end()) {
            bool ok = false;
            const uint upowerState = it->toUInt(&ok);
            state_ = ok ? stateFromUPower(upowerState) : BatteryState::Unknown;
        }
        if (level() != oldLevel) Q_EMIT levelChanged();
        if (state() != oldState) Q_EMIT stateChanged();
    }

    QDBusConnection bus_;
    bool listening_ = false;
    bool present_ = false;
    float level_ = -1.0f;
    BatteryState state_ = BatteryState::Unknown;
};

}  // namespace

std::unique_ptr<BatteryBackend> makeUPowerBatteryBackend(const QDBusConnection& bus) {
    const auto properties = readDisplayDevice(bus);
    // No daemon, or a machine without battery (a desktop): let the next source try.
    if (!properties || !properties->value(QStringLiteral("IsPresent")).toBool()) return nullptr;
    return std::make_unique<UPowerBatteryBackend>(bus, *properties);
}

std::unique_ptr<BatteryBackend> makeUPowerBatteryBackend() {
    return makeUPowerBatteryBackend(QDBusConnection::systemBus());
}

}  // namespace platform

#include "UPowerBatteryBackend.moc"
