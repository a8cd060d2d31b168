#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QVariantMap>
#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/BatteryBackend.h"
#include "platform/DBusLink.h"

namespace platform {

namespace {

const QString upowerService = QStringLiteral("org.freedesktop.UPower");
const QString displayDevicePath = QStringLiteral("/org/freedesktop/UPower/devices/DisplayDevice");
const QString deviceInterface = QStringLiteral("org.freedesktop.UPower.Device");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString propertiesChangedSignal = QStringLiteral("PropertiesChanged");

// How often a system bus that cannot be reached is looked for again.
constexpr int systemBusRetryMs = 5000;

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

// What the display device last said.
struct DisplayDevice {
    bool present = false;
    float level = -1.0f;
    BatteryState state = BatteryState::Unknown;
};

// Takes the properties present in `properties` and keeps the others.
void applyProperties(DisplayDevice& device, const QVariantMap& properties) {
    if (const auto it = properties.find(QStringLiteral("IsPresent")); it != properties.end())
        device.present = it->toBool();
    if (const auto it = properties.find(QStringLiteral("Percentage")); it != properties.end()) {
        bool ok = false;
        const double percentage = it->toDouble(&ok);
        device.level = ok && std::isfinite(percentage)
                           ? static_cast<float>(std::clamp(percentage / 100.0, 0.0, 1.0))
                           : -1.0f;
    }
    if (const auto it = properties.find(QStringLiteral("State")); it != properties.end()) {
        bool ok = false;
        const uint upowerState = it->toUInt(&ok);
        device.state = ok ? stateFromUPower(upowerState) : BatteryState::Unknown;
    }
}

// Errors after which the service is still there, only slow to answer.
bool isSlowAnswer(const QDBusError& error) {
    return error.type() == QDBusError::NoReply || error.type() == QDBusError::Timeout ||
           error.type() == QDBusError::TimedOut;
}

// UPower's display device, the combined battery that desktop shells show, followed as the
// service comes, goes, changes hands or hangs. Nothing here ever waits for the service: every
// read is asynchronous, and until an answer comes (or when UPower has gone, or has no battery)
// the reading is the fallback's.
class UPowerBatteryBackend final : public BatteryBackend {
    Q_OBJECT
public:
    UPowerBatteryBackend(std::unique_ptr<BatteryBackend> fallback, const QString& busAddress,
                         int busRetryMs)
        : fallback_(fallback ? std::move(fallback) : makeUnknownBatteryBackend()),
          link_(busAddress, busRetryMs) {
        connect(fallback_.get(), &BatteryBackend::levelChanged, this, [this] {
            if (!changing_ && !followsUPower()) Q_EMIT levelChanged();
        });
        connect(fallback_.get(), &BatteryBackend::stateChanged, this, [this] {
            if (!changing_ && !followsUPower()) Q_EMIT stateChanged();
        });
        connect(&link_, &DBusLink::connected, this, &UPowerBatteryBackend::onBusConnected);
        connect(&link_, &DBusLink::disconnected, this, &UPowerBatteryBackend::onBusLost);
    }
    ~UPowerBatteryBackend() override { stop(); }

    void start() override {
        if (started_) return;
        started_ = true;
        if (!followsUPower()) fallback_->start();
        link_.open();
    }

    // Keeps the last reading; start() reads afresh.
    void stop() override {
        if (!started_) return;
        started_ = false;
        unfollow();
        link_.close();
        fallback_->stop();
    }

    float level() const override { return followsUPower() ? device_->level : fallback_->level(); }
    BatteryState state() const override {
        return followsUPower() ? device_->state : fallback_->state();
    }

private Q_SLOTS:
    void onPropertiesChanged(const QString& interface, const QVariantMap& changed,
                             const QStringList& invalidated, const QDBusMessage& message) {
        // The answer to a pending read covers every change sent before it.
        if (interface != deviceInterface || reading_ || !device_ || message.service() != owner_)
            return;
        if (!invalidated.isEmpty()) {
            read();
            return;
        }
        changeReading([&] { applyProperties(*device_, changed); });
    }

private:
    bool followsUPower() const { return device_ && device_->present; }

    void onBusConnected() {
        QDBusConnection bus = link_.connection();
        serviceWatcher_ = std::make_unique<QDBusServiceWatcher>(
            upowerService, bus, QDBusServiceWatcher::WatchForOwnerChange);
        connect(serviceWatcher_.get(), &QDBusServiceWatcher::serviceOwnerChanged, this,
                &UPowerBatteryBackend::onOwnerChanged);
        // Any sender matches, so connecting asks the daemon nothing; the slot keeps to the
        // owner that answered the last read.
        bus.connect(QString(), displayDevicePath, propertiesInterface, propertiesChangedSignal,
                    this,
                    SLOT(onPropertiesChanged(QString, QVariantMap, QStringList, QDBusMessage)));
        read();
    }

    void onBusLost() {
        unfollow();
        changeReading([this] { device_.reset(); });
    }

    // Appearing, vanishing and changing hands alike: whatever was read came from another
    // service (or none), so the new owner is read afresh.
    void onOwnerChanged(const QString&, const QString&, const QString& newOwner) {
        abandonRead();
        owner_ = newOwner;
        changeReading([this] { device_.reset(); });
        if (!newOwner.isEmpty()) read();
    }

    void read() {
        QDBusMessage call = QDBusMessage::createMethodCall(
            upowerService, displayDevicePath, propertiesInterface, QStringLiteral("GetAll"));
        call << deviceInterface;
        abandonRead();
        reading_ = true;
        const quint64 generation = generation_;
        auto* watcher = new QDBusPendingCallWatcher(link_.connection().asyncCall(call), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [this, generation](QDBusPendingCallWatcher* finished) {
                    finished->deleteLater();
                    if (generation == generation_) onReadFinished(*finished);
                });
    }

    void onReadFinished(const QDBusPendingCall& call) {
        reading_ = false;
        const QDBusPendingReply<QVariantMap> reply = call;
        if (reply.isError()) {
            // A service that holds its name but hangs is asked again, so its reading comes
            // as soon as it answers; its name going away ends the asking.
            if (isSlowAnswer(reply.error())) {
                read();
                return;
            }
            // No service, or one without a display device: the fallback tells.
            changeReading([this] { device_.reset(); });
            return;
        }
        owner_ = reply.reply().service();
        changeReading([&] {
            device_ = DisplayDevice{};
            applyProperties(*device_, reply.value());
        });
    }

    // Answers to reads sent before now are dropped.
    void abandonRead() {
        ++generation_;
        reading_ = false;
    }

    void unfollow() {
        abandonRead();
        owner_.clear();
        if (!serviceWatcher_) return;
        serviceWatcher_.reset();
        link_.connection().disconnect(
            QString(), displayDevicePath, propertiesInterface, propertiesChangedSignal, this,
            SLOT(onPropertiesChanged(QString, QVariantMap, QStringList, QDBusMessage)));
    }

    // Runs `change`, hands the work to the fallback or takes it back, and signals what moved
    // in the reading that others see, once.
    template <typename Change>
    void changeReading(Change&& change) {
        const float oldLevel = level();
        const BatteryState oldState = state();
        const bool followedUPower = followsUPower();
        changing_ = true;
        change();
        if (started_ && followsUPower() != followedUPower) {
            if (followsUPower())
                fallback_->stop();
            else
                fallback_->start();  // reads at once
        }
        changing_ = false;
        if (level() != oldLevel) Q_EMIT levelChanged();
        if (state() != oldState) Q_EMIT stateChanged();
    }

    std::unique_ptr<BatteryBackend> fallback_;
    DBusLink link_;
    std::unique_ptr<QDBusServiceWatcher> serviceWatcher_;
    std::optional<DisplayDevice> device_;  // none until the current owner has answered
    QString owner_;                        // the unique name whose signals count
    quint64 generation_ = 0;
    bool reading_ = false;
    bool started_ = false;
    bool changing_ = false;
};

}  // namespace

std::unique_ptr<BatteryBackend> makeUPowerBatteryBackend(std::unique_ptr<BatteryBackend> fallback,
                                                         const QString& busAddress,
                                                         int busRetryMs) {
    return std::make_unique<UPowerBatteryBackend>(std::move(fallback), busAddress, busRetryMs);
}

std::unique_ptr<BatteryBackend> makeUPowerBatteryBackend(std::unique_ptr<BatteryBackend> fallback) {
    return makeUPowerBatteryBackend(std::move(fallback), QString(), systemBusRetryMs);
}

}  // namespace platform

#include "UPowerBatteryBackend.moc"
