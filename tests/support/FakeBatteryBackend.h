#pragma once

#include <memory>

#include "platform/BatteryBackend.h"
#include "platform/Device.h"

namespace test_support {

// A battery that the test drives: setLevel / setState signal like a real source, only on a
// change. It signals even while stopped, so tests can check that the device ignores it then.
class FakeBatteryBackend final : public platform::BatteryBackend {
public:
    explicit FakeBatteryBackend(float level = 1.0f,
                                platform::BatteryState state = platform::BatteryState::Unplugged)
        : level_(level), state_(state) {}

    void start() override {
        started_ = true;
        ++startCount_;
    }
    void stop() override { started_ = false; }
    float level() const override { return level_; }
    platform::BatteryState state() const override { return state_; }

    void setLevel(float level) {
        if (level == level_) return;
        level_ = level;
        Q_EMIT levelChanged();
    }
    void setState(platform::BatteryState state) {
        if (state == state_) return;
        state_ = state;
        Q_EMIT stateChanged();
    }

    bool isStarted() const { return started_; }
    int startCount() const { return startCount_; }

private:
    float level_;
    platform::BatteryState state_;
    bool started_ = false;
    int startCount_ = 0;
};

// Gives the current device a fake battery for the scope, with monitoring off at both ends;
// afterwards the device holds an unknown battery, so no later test reaches a real source.
class ScopedFakeBattery {
public:
    explicit ScopedFakeBattery(float level = 1.0f,
                               platform::BatteryState state = platform::BatteryState::Unplugged) {
        auto fake = std::make_unique<FakeBatteryBackend>(level, state);
        fake_ = fake.get();
        auto& device = platform::Device::currentDevice();
        device.setBatteryMonitoringEnabled(false);
        device.setBatteryBackend(std::move(fake));
    }
    ~ScopedFakeBattery() {
        auto& device = platform::Device::currentDevice();
        device.setBatteryMonitoringEnabled(false);
        device.setBatteryBackend(platform::makeUnknownBatteryBackend());
    }
    ScopedFakeBattery(const ScopedFakeBattery&) = delete;
    ScopedFakeBattery& operator=(const ScopedFakeBattery&) = delete;

    FakeBatteryBackend& battery() const { return *fake_; }
    FakeBatteryBackend* operator->() const { return fake_; }

private:
    FakeBatteryBackend* fake_;  // owned by the device
};

}  // namespace test_support
