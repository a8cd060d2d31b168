#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QSignalSpy>
#include <memory>

#include "platform/BatteryBackend.h"
#include "support/PrivateSystemBus.h"

using namespace test_support;

using platform::BatteryBackend;
using platform::BatteryState;

namespace {

constexpr int signalTimeoutMs = 5000;

// UPower device states.
constexpr uint charging = 1;
constexpr uint discharging = 2;
constexpr uint fullyCharged = 4;

// One private bus for the whole program, set as the system bus before QtDBus first asks for
// it, so even the default factories land there and never on the machine's bus.
PrivateSystemBus* privateBus = nullptr;

class PrivateBusEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        bus_ = std::make_unique<PrivateSystemBus>();
        privateBus = bus_.get();
        if (bus_->isRunning()) qputenv("DBUS_SYSTEM_BUS_ADDRESS", bus_->address().toUtf8());
    }
    void TearDown() override {
        privateBus = nullptr;
        bus_.reset();
    }

private:
    std::unique_ptr<PrivateSystemBus> bus_;
};

const auto* const environment =
    ::testing::AddGlobalTestEnvironment(new PrivateBusEnvironment);  // gtest takes ownership

class UPowerBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!privateBus || !privateBus->isRunning()) GTEST_SKIP() << "no dbus-daemon";
        mock_ = std::make_unique<UPowerMock>(*privateBus);
        if (!mock_->isRunning()) GTEST_SKIP() << "python3-dbusmock did not start";
    }

    QDBusConnection bus() const { return privateBus->connection(); }
    UPowerMock& mock() { return *mock_; }

    // A started backend on a battery at `percentage` in `state`.
    std::unique_ptr<BatteryBackend> startedBackend(uint state, double percentage) {
        EXPECT_TRUE(mock().setupDisplayDevice(state, percentage, true));
        auto backend = platform::makeUPowerBatteryBackend(bus());
        if (backend) backend->start();
        return backend;
    }

private:
    std::unique_ptr<UPowerMock> mock_;
};

TEST_F(UPowerBackendTest, ReadsTheDisplayDevice) {
    const auto backend = startedBackend(discharging, 57.0);
    ASSERT_NE(backend, nullptr);
    EXPECT_FLOAT_EQ(backend->level(), 0.57f);
    EXPECT_EQ(backend->state(), BatteryState::Unplugged);
}

TEST_F(UPowerBackendTest, FollowsALevelChangeWithOneSignal) {
    const auto backend = startedBackend(discharging, 80.0);
    ASSERT_NE(backend, nullptr);
    QSignalSpy levelSpy(backend.get(), &BatteryBackend::levelChanged);
    QSignalSpy stateSpy(backend.get(), &BatteryBackend::stateChanged);

    ASSERT_TRUE(mock().setDisplayDeviceProperties({{QStringLiteral("Percentage"), 42.5}}));
    ASSERT_TRUE(levelSpy.wait(signalTimeoutMs));
    EXPECT_FLOAT_EQ(backend->level(), 0.425f);
    EXPECT_EQ(stateSpy.count(), 0);

    // The state change that follows shows that no second level signal was on its way.
    ASSERT_TRUE(mock().setDisplayDeviceProperties({{QStringLiteral("State"), charging}}));
    ASSERT_TRUE(stateSpy.wait(signalTimeoutMs));
    EXPECT_EQ(backend->state(), BatteryState::Charging);
    EXPECT_EQ(levelSpy.count(), 1);
    EXPECT_EQ(stateSpy.count(), 1);
}

TEST_F(UPowerBackendTest, AnUnchangedValueSendsNoSignal) {
    const auto backend = startedBackend(discharging, 80.0);
    ASSERT_NE(backend, nullptr);
    QSignalSpy levelSpy(backend.get(), &BatteryBackend::levelChanged);
    QSignalSpy stateSpy(backend.get(), &BatteryBackend::stateChanged);

    // The same level again, then a state that maps to the same state, then a real change.
    ASSERT_TRUE(mock().setDisplayDeviceProperties({{QStringLiteral("Percentage"), 80.0}}));
    ASSERT_TRUE(mock().setDisplayDeviceProperties({{QStringLiteral("State"), 6u}}));
    ASSERT_TRUE(mock().setDisplayDeviceProperties({{QStringLiteral("State"), fullyCharged}}));
    ASSERT_TRUE(stateSpy.wait(signalTimeoutMs));
    EXPECT_EQ(backend->state(), BatteryState::Full);
    EXPECT_EQ(stateSpy.count(), 1);
    EXPECT_EQ(levelSpy.count(), 0);
}

TEST_F(UPowerBackendTest, AStoppedBackendIgnoresChanges) {
    const auto backend = startedBackend(discharging, 80.0);
    ASSERT_NE(backend, nullptr);
    backend->stop();
    QSignalSpy levelSpy(backend.get(), &BatteryBackend::levelChanged);
    ASSERT_TRUE(mock().setDisplayDeviceProperties({{QStringLiteral("Percentage"), 30.0}}));
    // A round trip to the mock after the change: its signal has been dispatched by now.
    ASSERT_TRUE(mock().setDisplayDeviceProperties({{QStringLiteral("Percentage"), 30.0}}));
    QCoreApplication::processEvents();
    EXPECT_EQ(levelSpy.count(), 0);

    // Starting again catches up with what changed meanwhile.
    backend->start();
    EXPECT_FLOAT_EQ(backend->level(), 0.3f);
    EXPECT_EQ(levelSpy.count(), 1);
}

TEST_F(UPowerBackendTest, MapsUPowerStates) {
    const struct {
        uint upowerState;
        BatteryState expected;
    } cases[] = {
        {0, BatteryState::Unknown},   {1, BatteryState::Charging}, {2, BatteryState::Unplugged},
        {3, BatteryState::Unplugged}, {4, BatteryState::Full},     {5, BatteryState::Charging},
        {6, BatteryState::Unplugged}, {99, BatteryState::Unknown},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(mock().setupDisplayDevice(c.upowerState, 50.0, true));
        const auto backend = platform::makeUPowerBatteryBackend(bus());
        ASSERT_NE(backend, nullptr);
        EXPECT_EQ(backend->state(), c.expected) << "UPower state " << c.upowerState;
    }
}

TEST_F(UPowerBackendTest, ClampsThePercentage) {
    for (const auto& [percentage, level] : {std::pair{0.0, 0.0f}, std::pair{100.0, 1.0f},
                                            std::pair{130.0, 1.0f}, std::pair{-5.0, 0.0f}}) {
        ASSERT_TRUE(mock().setupDisplayDevice(discharging, percentage, true));
        const auto backend = platform::makeUPowerBatteryBackend(bus());
        ASSERT_NE(backend, nullptr);
        EXPECT_FLOAT_EQ(backend->level(), level) << "percentage " << percentage;
    }
}

TEST_F(UPowerBackendTest, NoBatteryPresentGivesNoBackend) {
    // The template's display device starts without battery, like a desktop.
    EXPECT_EQ(platform::makeUPowerBatteryBackend(bus()), nullptr);
    ASSERT_TRUE(mock().setupDisplayDevice(discharging, 50.0, false));
    EXPECT_EQ(platform::makeUPowerBatteryBackend(bus()), nullptr);
}

TEST_F(UPowerBackendTest, ABatteryThatGoesAwayReadsUnknown) {
    const auto backend = startedBackend(charging, 50.0);
    ASSERT_NE(backend, nullptr);
    QSignalSpy levelSpy(backend.get(), &BatteryBackend::levelChanged);
    ASSERT_TRUE(mock().setDisplayDeviceProperties({{QStringLiteral("IsPresent"), false}}));
    ASSERT_TRUE(levelSpy.wait(signalTimeoutMs));
    EXPECT_EQ(backend->level(), -1.0f);
    EXPECT_EQ(backend->state(), BatteryState::Unknown);
}

TEST_F(UPowerBackendTest, TheDefaultSourceIsUPowerWhenItHasABattery) {
    ASSERT_TRUE(mock().setupDisplayDevice(discharging, 64.0, true));
    // Both go through QDBusConnection::systemBus(), which points at the private bus here.
    EXPECT_NE(platform::makeUPowerBatteryBackend(), nullptr);
    const auto backend = platform::makeDefaultBatteryBackend();
    ASSERT_NE(backend, nullptr);
    EXPECT_FLOAT_EQ(backend->level(), 0.64f);
}

TEST(UPowerBackendWithoutService, GivesNoBackend) {
    if (!privateBus || !privateBus->isRunning()) GTEST_SKIP() << "no dbus-daemon";
    EXPECT_EQ(platform::makeUPowerBatteryBackend(privateBus->connection()), nullptr);
}

TEST(UPowerBackendWithoutBus, GivesNoBackend) {
    const QDBusConnection none = QDBusConnection::connectToBus(
        QStringLiteral("unix:path=/nonexistent/bus-socket"), QStringLiteral("no-bus"));
    EXPECT_EQ(platform::makeUPowerBatteryBackend(none), nullptr);
    QDBusConnection::disconnectFromBus(QStringLiteral("no-bus"));
}

}  // namespace
