#include <QDir>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <optional>

#include "platform/BatteryBackend.h"

namespace platform {

namespace {

const QString defaultPowerSupplyDir = QStringLiteral("/sys/class/power_supply");

// The trimmed first line of an attribute file, or none when it cannot be read.
std::optional<QString> readAttribute(const QDir& dir, const QString& name) {
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    // Attributes are one short line; a bounded read keeps a strange file harmless.
    const QByteArray bytes = file.read(256);
    return QString::fromUtf8(bytes).section(QLatin1Char('\n'), 0, 0).trimmed();
}

std::optional<long long> readNumber(const QDir& dir, const QString& name) {
    const auto text = readAttribute(dir, name);
    if (!text) return std::nullopt;
    bool ok = false;
    const long long value = text->toLongLong(&ok);
    if (!ok) return std::nullopt;
    return value;
}

// capacity in percent, else the ratio of the energy or charge counters some batteries give
// in its place; -1 when neither reads.
float readLevel(const QDir& dir) {
    if (const auto capacity = readNumber(dir, QStringLiteral("capacity"))) {
        if (*capacity < 0) return -1.0f;
        return static_cast<float>(std::min(*capacity, 100LL)) / 100.0f;
    }
    for (const auto& [now, full] :
         {std::pair{"energy_now", "energy_full"}, std::pair{"charge_now", "charge_full"}}) {
        const auto nowValue = readNumber(dir, QLatin1String(now));
        const auto fullValue = readNumber(dir, QLatin1String(full));
        if (nowValue && fullValue && *nowValue >= 0 && *fullValue > 0) {
            const double ratio = static_cast<double>(*nowValue) / static_cast<double>(*fullValue);
            return static_cast<float>(std::min(ratio, 1.0));
        }
    }
    return -1.0f;
}

// The kernel's status words, read the way desktop shells read them.
BatteryState readState(const QDir& dir, float level) {
    const auto status = readAttribute(dir, QStringLiteral("status"));
    if (!status) return BatteryState::Unknown;
    if (*status == QLatin1String("Charging")) return BatteryState::Charging;
    if (*status == QLatin1String("Discharging")) return BatteryState::Unplugged;
    if (*status == QLatin1String("Full")) return BatteryState::Full;
    // Plugged in but held back (charge thresholds): full only when it really is.
    if (*status == QLatin1String("Not charging"))
        return level >= 1.0f ? BatteryState::Full : BatteryState::Unplugged;
    return BatteryState::Unknown;
}

bool isPresentBattery(const QDir& dir) {
    if (readAttribute(dir, QStringLiteral("type")) != QStringLiteral("Battery")) return false;
    const auto present = readAttribute(dir, QStringLiteral("present"));
    return !present || *present != QLatin1String("0");
}

// The kernel's battery files, which send no change events: polled.
class SysfsBatteryBackend final : public BatteryBackend {
public:
    SysfsBatteryBackend(const QDir& batteryDir, int pollIntervalMs) : dir_(batteryDir) {
        timer_.setInterval(std::max(pollIntervalMs, 1));
        connect(&timer_, &QTimer::timeout, this, &SysfsBatteryBackend::poll);
        read();
    }

    void start() override {
        poll();
        timer_.start();
    }
    void stop() override { timer_.stop(); }
    float level() const override { return level_; }
    BatteryState state() const override { return state_; }

private:
    void read() {
        level_ = readLevel(dir_);
        state_ = readState(dir_, level_);
    }

    void poll() {
        const float oldLevel = level_;
        const BatteryState oldState = state_;
        read();
        if (level_ != oldLevel) Q_EMIT levelChanged();
        if (state_ != oldState) Q_EMIT stateChanged();
    }

    QDir dir_;
    QTimer timer_;
    float level_ = -1.0f;
    BatteryState state_ = BatteryState::Unknown;
};

}  // namespace

std::unique_ptr<BatteryBackend> makeSysfsBatteryBackend(const QString& powerSupplyDir,
                                                        int pollIntervalMs) {
    const QDir root(powerSupplyDir.isEmpty() ? defaultPowerSupplyDir : powerSupplyDir);
    // Entries are symbolic links in sysfs; sorted by name so BAT0 wins over BAT1.
    const QStringList entries = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& entry : entries) {
        const QDir dir(root.filePath(entry));
        if (isPresentBattery(dir))
            return std::make_unique<SysfsBatteryBackend>(dir, pollIntervalMs);
    }
    return nullptr;
}

}  // namespace platform
