/*
 * Turns battery states into words and assembles the chain of battery sources. The source on the
 * bus is outermost and owns its fallback, which is the file source or, without one, a source that
 * always reads unknown.
 */
#include "platform/BatteryBackend.h"

namespace platform {

namespace {

// Used where nothing tells the battery: a desktop without one, or no readable source at all.
class UnknownBatteryBackend final : public BatteryBackend {
public:
    void start() override {}
    void stop() override {}
    float level() const override { return -1.0f; }
    BatteryState state() const override { return BatteryState::Unknown; }
};

}  // namespace

QString batteryStateName(BatteryState state) {
    switch (state) {
        case BatteryState::Unplugged:
            return QStringLiteral("unplugged");
        case BatteryState::Charging:
            return QStringLiteral("charging");
        case BatteryState::Full:
            return QStringLiteral("full");
        case BatteryState::Unknown:
            break;
    }
    // Unknown leaves the switch by its break, so it shares this line with a value outside the
    // enumeration.
    return QStringLiteral("unknown");
}

std::unique_ptr<BatteryBackend> makeUnknownBatteryBackend() {
    return std::make_unique<UnknownBatteryBackend>();
}

std::unique_ptr<BatteryBackend> makeDefaultBatteryBackend() {
    auto files = makeSysfsBatteryBackend();
    // The file source is null when the folder holds no battery; the unknown one then takes its
    // place.
    return makeUPowerBatteryBackend(files ? std::move(files) : makeUnknownBatteryBackend());
}

}  // namespace platform
