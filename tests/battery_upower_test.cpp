#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "ViewController.h"
#include "platform/BatteryBackend.h"
#include "platform/Device.h"
#include "platform/Label.h"
#include "platform/NotificationCenter.h"
#include "platform/Screen.h"
#include "platform/Window.h"
#include "support/FakeBatteryBackend.h"
#include "support/PrivateSystemBus.h"

using namespace test_support;

using platform::BatteryBackend;
using platform::BatteryState;

namespace {

constexpr int waitTimeoutMs = 10000;
// Short, so a bus that comes back is found again within a test.
constexpr int busRetryMs = 20;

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

template <typename Condition>
bool eventually(Condition condition) {
    return QTest::qWaitFor(condition, waitTimeoutMs);
}

// A source that reads the service on `bus`, with a fallback at a level of its own so a test
// can tell the two apart.
std::unique_ptr<BatteryBackend> followingBackend(const PrivateSystemBus& bus,
                                                 float fallbackLevel = -1.0f) {
    return platform::makeUPowerBatteryBackend(
        std::make_unique<FakeBatteryBackend>(fallbackLevel, BatteryState::Unknown), bus.address(),
        busRetryMs);
}

class UPowerBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!privateBus || !privateBus->isRunning()) GTEST_SKIP() << "no dbus-daemon";
        mock_ = std::make_unique<UPowerMock>(*privateBus);
        if (!mock_->isRunning()) GTEST_SKIP() << "python3-dbusmock did not start";
    }

    UPowerMock& mock() { return *mock_; }
    void stopMock() { mock_.reset(); }
    // A second service, taking the name over when the first still runs.
    std::unique_ptr<UPowerMock> startMock(DisplayDeviceSetup setup) {
        auto mock = std::make_unique<UPowerMock>(*privateBus, setup);
        EXPECT_TRUE(mock->isRunning());
        return mock;
    }

    // A started backend that has read a battery at `percentage` in `state`.
    std::unique_ptr<BatteryBackend> startedBackend(uint state, double percentage,
                                                   float fallbackLevel = -1.0f) {
        EXPECT_TRUE(mock().setupDisplayDevice(state, percentage, true));
        auto backend = followingBackend(*privateBus, fallbackLevel);
        backend->start();
        const float level = static_cast<float>(percentage / 100.0);
        EXPECT_TRUE(eventually([&] { return backend->level() == level; }))
            << "read " << backend->level() << " for " << level;
        return backend;
    }

private:
    std::unique_ptr<UPowerMock> mock_;
};

TEST_F(UPowerBackendTest, ReadsTheDisplayDevice) {
    const auto backend = startedBackend(discharging, 57.0);
    EXPECT_FLOAT_EQ(backend->level(), 0.57f);
    EXPECT_EQ(backend->state(), BatteryState::Unplugged);
}

TEST_F(UPowerBackendTest, TheFirstReadingSignalsOnce) {
    ASSERT_TRUE(mock().setupDisplayDevice(charging, 50.0, true));
    const auto backend = followingBackend(*privateBus);
    QSignalSpy levelSpy(backend.get(), &BatteryBackend::levelChanged);
    QSignalSpy stateSpy(backend.get(), &BatteryBackend::stateChanged);
    backend->start();
    EXPECT_EQ(backend->level(), -1.0f);  // nothing is waited for: the fallback reads until then
    ASSERT_TRUE(levelSpy.wait(waitTimeoutMs));
    EXPECT_FLOAT_EQ(backend->level(), 0.5f);
    EXPECT_EQ(backend->state(), BatteryState::Charging);
    EXPECT_EQ(levelSpy.count(), 1);
    EXPECT_EQ(stateSpy.count(), 1);
}

TEST_F(UPowerBackendTest, FollowsALevelChangeWithOneSignal) {
    const auto backend = startedBackend(discharging, 80.0);
    QSignalSpy levelSpy(backend.get(), &BatteryBackend::levelChanged);
    QSignalSpy stateSpy(backend.get(), &BatteryBackend::stateChanged);

    ASSERT_TRUE(mock().setDisplayDeviceProperties({{QStringLiteral("Percentage"), 42.5}}));
    ASSERT_TRUE(levelSpy.wait(waitTimeoutMs));
    EXPECT_FLOAT_EQ(backend->level(), 0.425f);
    EXPECT_EQ(stateSpy.count(), 0);

    // The state change that follows shows that no second level signal was on its way.
    ASSERT_TRUE(mock().setDisplayDeviceProperties({{QStringLiteral("State"), charging}}));
    ASSERT_TRUE(stateSpy.wait(waitTimeoutMs));
    EXPECT_EQ(backend->state(), BatteryState::Charging);
    EXPECT_EQ(levelSpy.count(), 1);
    EXPECT_EQ(stateSpy.count(), 1);
}

TEST_F(UPowerBackendTest, AnUnchangedValueSendsNoSignal) {
    const auto backend = startedBackend(discharging, 80.0);
    QSignalSpy levelSpy(backend.get(), &BatteryBackend::levelChanged);
    QSignalSpy stateSpy(backend.get(), &BatteryBackend::stateChanged);

    // The same level again, then a state that maps to the same state, then a real change.
    ASSERT_TRUE(mock().setDisplayDeviceProperties({{QStringLiteral("Percentage"), 80.0}}));
    ASSERT_TRUE(mock().setDisplayDeviceProperties({{QStringLiteral("State"), 6u}}));
    ASSERT_TRUE(mock().setDisplayDeviceProperties({{QStringLiteral("State"), fullyCharged}}));
    ASSERT_TRUE(stateSpy.wait(waitTimeoutMs));
    EXPECT_EQ(backend->state(), BatteryState::Full);
    EXPECT_EQ(stateSpy.count(), 1);
    EXPECT_EQ(levelSpy.count(), 0);
}

TEST_F(UPowerBackendTest, AStoppedBackendIgnoresChanges) {
    const auto backend = startedBackend(discharging, 80.0);
    backend->stop();
    QSignalSpy levelSpy(backend.get(), &BatteryBackend::levelChanged);
    ASSERT_TRUE(mock().setDisplayDeviceProperties({{QStringLiteral("Percentage"), 30.0}}));
    // A round trip to the mock after the change: its signal has been dispatched by now.
    ASSERT_TRUE(mock().setDisplayDeviceProperties({{QStringLiteral("Percentage"), 30.0}}));
    QCoreApplication::processEvents();
    EXPECT_EQ(levelSpy.count(), 0);
    EXPECT_FLOAT_EQ(backend->level(), 0.8f);  // the last reading, kept

    // Starting again catches up with what changed meanwhile, in one step.
    backend->start();
    ASSERT_TRUE(levelSpy.wait(waitTimeoutMs));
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
        const auto backend = startedBackend(c.upowerState, 50.0, 0.25f);
        EXPECT_EQ(backend->state(), c.expected) << "UPower state " << c.upowerState;
    }
}

TEST_F(UPowerBackendTest, ClampsThePercentage) {
    for (const auto& [percentage, level] : {std::pair{0.0, 0.0f}, std::pair{100.0, 1.0f},
                                            std::pair{130.0, 1.0f}, std::pair{-5.0, 0.0f}}) {
        ASSERT_TRUE(mock().setupDisplayDevice(discharging, percentage, true));
        const auto backend = followingBackend(*privateBus, 0.25f);
        backend->start();
        EXPECT_TRUE(eventually([&] { return backend->level() == level; }))
            << "percentage " << percentage << " read as " << backend->level();
    }
}

TEST_F(UPowerBackendTest, NoBatteryPresentLeavesTheFallback) {
    // The template's display device starts without battery, like a desktop; then a battery
    // that is there but not present. Each time the answer must have come, so a later change
    // to a present battery is what is waited for.
    for (const bool setUp : {false, true}) {
        if (setUp) {
            ASSERT_TRUE(mock().setupDisplayDevice(discharging, 50.0, false));
        }
        const auto backend = followingBackend(*privateBus, 0.25f);
        QSignalSpy levelSpy(backend.get(), &BatteryBackend::levelChanged);
        backend->start();
        EXPECT_FLOAT_EQ(backend->level(), 0.25f);
        ASSERT_TRUE(mock().setDisplayDeviceProperties({{QStringLiteral("IsPresent"), true}}));
        ASSERT_TRUE(eventually([&] { return backend->level() != 0.25f; }));
        EXPECT_FLOAT_EQ(backend->level(), setUp ? 0.5f : 0.0f);
        EXPECT_EQ(levelSpy.count(), 1);  // never a step through another level
        ASSERT_TRUE(mock().setDisplayDeviceProperties({{QStringLiteral("IsPresent"), false}}));
        ASSERT_TRUE(eventually([&] { return backend->level() == 0.25f; }));
    }
}

TEST_F(UPowerBackendTest, ABatteryThatGoesAwayReadsUnknown) {
    const auto backend = startedBackend(charging, 50.0);
    QSignalSpy levelSpy(backend.get(), &BatteryBackend::levelChanged);
    ASSERT_TRUE(mock().setDisplayDeviceProperties({{QStringLiteral("IsPresent"), false}}));
    ASSERT_TRUE(levelSpy.wait(waitTimeoutMs));
    EXPECT_EQ(backend->level(), -1.0f);
    EXPECT_EQ(backend->state(), BatteryState::Unknown);
}

TEST_F(UPowerBackendTest, AStoppedServiceLeavesTheKernelFilesReading) {
    QTemporaryDir powerSupply;
    ASSERT_TRUE(powerSupply.isValid());
    const QString battery = powerSupply.filePath(QStringLiteral("BAT0"));
    ASSERT_TRUE(QDir().mkpath(battery));
    for (const auto& [name, contents] :
         {std::pair{"type", "Battery\n"}, std::pair{"capacity", "25\n"},
          std::pair{"status", "Charging\n"}}) {
        QFile file(battery + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }
    ASSERT_TRUE(mock().setupDisplayDevice(discharging, 75.0, true));
    const auto backend = platform::makeUPowerBatteryBackend(
        platform::makeSysfsBatteryBackend(powerSupply.path(), 10), privateBus->address(),
        busRetryMs);
    backend->start();
    ASSERT_TRUE(eventually([&] { return backend->level() == 0.75f; }));
    EXPECT_EQ(backend->state(), BatteryState::Unplugged);

    QSignalSpy levelSpy(backend.get(), &BatteryBackend::levelChanged);
    QSignalSpy stateSpy(backend.get(), &BatteryBackend::stateChanged);
    stopMock();
    ASSERT_TRUE(levelSpy.wait(waitTimeoutMs));
    EXPECT_FLOAT_EQ(backend->level(), 0.25f);
    EXPECT_EQ(backend->state(), BatteryState::Charging);
    EXPECT_EQ(levelSpy.count(), 1);
    EXPECT_EQ(stateSpy.count(), 1);
}

TEST_F(UPowerBackendTest, ARestartedServiceIsReadAtOnce) {
    const auto backend = startedBackend(discharging, 75.0, 0.25f);
    stopMock();
    ASSERT_TRUE(eventually([&] { return backend->level() == 0.25f; }));

    // The new service sends no change signal: only reading it afresh shows its level.
    const auto restarted = startMock({charging, 50.0, true});
    ASSERT_TRUE(eventually([&] { return backend->level() == 0.5f; }));
    EXPECT_EQ(backend->state(), BatteryState::Charging);
}

TEST_F(UPowerBackendTest, ANewOwnerIsReadAtOnceAndTheOldOneIsNoLongerHeard) {
    const auto backend = startedBackend(discharging, 75.0, 0.25f);
    const auto newOwner = startMock({charging, 50.0, true});  // the first mock still runs
    ASSERT_TRUE(eventually([&] { return backend->level() == 0.5f; }));

    // The old owner's signals no longer count; the new owner's do. The bus delivers the old
    // owner's signal first, since it was sent before the new owner was even asked.
    std::vector<float> levels;
    QObject::connect(backend.get(), &BatteryBackend::levelChanged,
                     [&] { levels.push_back(backend->level()); });
    ASSERT_TRUE(mock().setDisplayDeviceProperties({{QStringLiteral("Percentage"), 10.0}}));
    ASSERT_TRUE(newOwner->setDisplayDeviceProperties({{QStringLiteral("Percentage"), 40.0}}));
    ASSERT_TRUE(eventually([&] { return backend->level() == 0.4f; }));
    EXPECT_EQ(levels, std::vector<float>{0.4f});
}

TEST_F(UPowerBackendTest, AServiceStartedLaterIsPickedUp) {
    stopMock();
    const auto backend = followingBackend(*privateBus, 0.25f);
    backend->start();
    QSignalSpy levelSpy(backend.get(), &BatteryBackend::levelChanged);
    const auto later = startMock({discharging, 50.0, true});
    ASSERT_TRUE(eventually([&] { return backend->level() == 0.5f; }));
    EXPECT_EQ(backend->state(), BatteryState::Unplugged);
    EXPECT_EQ(levelSpy.count(), 1);
}

TEST_F(UPowerBackendTest, AServiceThatHangsHoldsNothingUpAndIsReadOnceItAnswers) {
    ASSERT_TRUE(mock().setupDisplayDevice(discharging, 50.0, true));
    mock().pause();  // owns the name, answers nothing
    const auto backend = followingBackend(*privateBus, 0.25f);
    backend->start();  // returns without an answer
    EXPECT_FLOAT_EQ(backend->level(), 0.25f);

    // The event loop runs meanwhile: another service on the bus is followed...
    const auto other = std::make_unique<PrivateSystemBus>();
    ASSERT_TRUE(other->isRunning());
    const auto elsewhere = followingBackend(*other, 0.25f);
    elsewhere->start();
    const UPowerMock otherService(*other, DisplayDeviceSetup{charging, 75.0, true});
    ASSERT_TRUE(otherService.isRunning());
    ASSERT_TRUE(eventually([&] { return elsewhere->level() == 0.75f; }));
    EXPECT_FLOAT_EQ(backend->level(), 0.25f);  // ...while the hanging one tells nothing

    mock().resume();
    ASSERT_TRUE(eventually([&] { return backend->level() == 0.5f; }));
}

TEST_F(UPowerBackendTest, AServiceThatNeverAnswersIsReplacedByOneThatDoes) {
    mock().pause();
    const auto backend = followingBackend(*privateBus, 0.25f);
    backend->start();
    const auto replacement = startMock({charging, 50.0, true});
    ASSERT_TRUE(eventually([&] { return backend->level() == 0.5f; }));
    // The hanging service's answer, should it ever come, is stale and dropped.
    mock().resume();
    ASSERT_TRUE(replacement->setDisplayDeviceProperties({{QStringLiteral("Percentage"), 40.0}}));
    ASSERT_TRUE(eventually([&] { return backend->level() == 0.4f; }));
}

TEST_F(UPowerBackendTest, TheDefaultSourceIsUPowerWhenItHasABattery) {
    ASSERT_TRUE(mock().setupDisplayDevice(discharging, 64.0, true));
    // It goes to the system bus, which points at the private bus here.
    const auto backend = platform::makeDefaultBatteryBackend();
    backend->start();
    ASSERT_TRUE(eventually([&] { return backend->level() == 0.64f; }));
}

TEST(UPowerBackendWithoutService, ReadsTheFallback) {
    if (!privateBus || !privateBus->isRunning()) GTEST_SKIP() << "no dbus-daemon";
    const auto backend = followingBackend(*privateBus, 0.25f);
    QSignalSpy levelSpy(backend.get(), &BatteryBackend::levelChanged);
    backend->start();
    EXPECT_FLOAT_EQ(backend->level(), 0.25f);
    QCoreApplication::processEvents();
    EXPECT_EQ(levelSpy.count(), 0);
}

class UPowerBackendBusTest : public ::testing::Test {
protected:
    void SetUp() override {
        bus_ = std::make_unique<PrivateSystemBus>();
        if (!bus_->isRunning()) GTEST_SKIP() << "no dbus-daemon";
    }
    PrivateSystemBus& bus() { return *bus_; }

private:
    std::unique_ptr<PrivateSystemBus> bus_;
};

TEST_F(UPowerBackendBusTest, ABusThatGoesAwayLeavesTheFallbackAndIsFoundAgain) {
    auto service = std::make_unique<UPowerMock>(bus(), DisplayDeviceSetup{discharging, 75.0, true});
    if (!service->isRunning()) GTEST_SKIP() << "python3-dbusmock did not start";
    const auto backend = followingBackend(bus(), 0.25f);
    backend->start();
    ASSERT_TRUE(eventually([&] { return backend->level() == 0.75f; }));

    bus().stop();  // the mock leaves with its bus
    ASSERT_TRUE(eventually([&] { return backend->level() == 0.25f; }));
    service.reset();

    ASSERT_TRUE(bus().start());
    const UPowerMock again(bus(), DisplayDeviceSetup{charging, 50.0, true});
    ASSERT_TRUE(again.isRunning());
    ASSERT_TRUE(eventually([&] { return backend->level() == 0.5f; }));
}

TEST_F(UPowerBackendBusTest, ABusThatComesLaterIsPickedUp) {
    bus().stop();
    const auto backend = followingBackend(bus(), 0.25f);
    backend->start();
    EXPECT_FLOAT_EQ(backend->level(), 0.25f);

    ASSERT_TRUE(bus().start());
    const UPowerMock service(bus(), DisplayDeviceSetup{discharging, 50.0, true});
    if (!service.isRunning()) GTEST_SKIP() << "python3-dbusmock did not start";
    ASSERT_TRUE(eventually([&] { return backend->level() == 0.5f; }));
}

TEST(UPowerBackendWithoutBus, ReadsTheFallback) {
    const auto backend = platform::makeUPowerBatteryBackend(
        std::make_unique<FakeBatteryBackend>(0.25f, BatteryState::Charging),
        QStringLiteral("unix:path=/nonexistent/bus-socket"), busRetryMs);
    backend->start();
    EXPECT_FLOAT_EQ(backend->level(), 0.25f);
    EXPECT_EQ(backend->state(), BatteryState::Charging);
}

// The device and the main screen on top of a service that hangs, answers, changes and goes.
class BatteryServiceScreenTest : public UPowerBackendTest {
protected:
    void TearDown() override {
        window_.reset();
        controller_.reset();
        auto& device = platform::Device::currentDevice();
        device.setBatteryMonitoringEnabled(false);
        device.setBatteryBackend(platform::makeUnknownBatteryBackend());
        platform::NotificationCenter::defaultCenter().removeObserver(&observer_);
    }

    void observeLevelNotifications() {
        platform::NotificationCenter::defaultCenter().addObserver(
            &observer_,
            [this](const platform::Notification& n) {
                levels_.push_back(n.userInfo->value(QStringLiteral("batteryLevel")).toFloat());
            },
            platform::BatteryLevelDidChangeNotification);
    }

    QString labelText() const { return controller_->percentageLabel()->text(); }

    QObject observer_;
    std::vector<float> levels_;
    std::unique_ptr<ViewController> controller_;
    std::unique_ptr<platform::Window> window_;
};

TEST_F(BatteryServiceScreenTest, TheScreenFollowsTheServiceThroughItsFaults) {
    ASSERT_TRUE(mock().setupDisplayDevice(discharging, 75.0, true));
    mock().pause();
    auto& device = platform::Device::currentDevice();
    device.setBatteryMonitoringEnabled(false);
    device.setBatteryBackend(followingBackend(*privateBus));
    device.setUserInterfaceIdiom(platform::UserInterfaceIdiom::Phone);
    observeLevelNotifications();

    // The screen comes up without an answer from the hanging service.
    const platform::Rect screen{0, 0, 320, 480};
    platform::Screen::setMainScreenBounds(screen);
    controller_ = std::make_unique<ViewController>(QStringLiteral("ViewController_iPhone"));
    window_ = std::make_unique<platform::Window>(screen);
    window_->addSubview(controller_->view());
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    EXPECT_EQ(labelText(), QStringLiteral("-100%"));

    mock().resume();
    ASSERT_TRUE(eventually([&] { return labelText() == QStringLiteral("75%"); }));
    ASSERT_TRUE(mock().setDisplayDeviceProperties({{QStringLiteral("Percentage"), 50.0}}));
    ASSERT_TRUE(eventually([&] { return labelText() == QStringLiteral("50%"); }));
    stopMock();
    ASSERT_TRUE(eventually([&] { return labelText() == QStringLiteral("-100%"); }));
    const auto restarted = startMock({charging, 25.0, true});
    ASSERT_TRUE(eventually([&] { return labelText() == QStringLiteral("25%"); }));
    EXPECT_EQ(levels_, (std::vector<float>{0.75f, 0.5f, -1.0f, 0.25f}));
}

}  // namespace
