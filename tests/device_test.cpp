/*
 * Drives the shared device's battery interface through a fake source, and in one test through real
 * files in a temporary directory. A test installs its source, switches monitoring on or off, then
 * changes the source and checks both what the device reads and what a collector received from the
 * default notification center. Device and center are shared by the whole process, so a test has to
 * leave monitoring off and its observer removed. The last test checks the idiom query, which needs
 * no battery.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <vector>

#include "platform/Device.h"
#include "platform/NotificationCenter.h"
#include "support/FakeBatteryBackend.h"

using namespace test_support;

using platform::BatteryState;
using platform::Device;
using platform::Notification;
using platform::NotificationCenter;

namespace {

// Collects the battery notifications posted while it lives.
class BatteryNotifications {
public:
    // Registers one callback under both names with observer_ as the key, so the single
    // removeObserver call in the destructor ends both registrations.
    BatteryNotifications() {
        auto& center = NotificationCenter::defaultCenter();
        for (const QString& name : {platform::BatteryLevelDidChangeNotification,
                                    platform::BatteryStateDidChangeNotification}) {
            // The callback keeps a pointer to this collector, so it must be removed before the
            // collector dies; otherwise a later change would write into a dead vector.
            center.addObserver(
                &observer_, [this](const Notification& n) { received.push_back(n); }, name);
        }
    }
    ~BatteryNotifications() { NotificationCenter::defaultCenter().removeObserver(&observer_); }

    std::vector<Notification> received;

private:
    QObject observer_;
};

TEST(DeviceBattery, ReadsNothingWhileMonitoringIsOff) {
    ScopedFakeBattery battery(0.57f, BatteryState::Charging);
    auto& device = Device::currentDevice();
    EXPECT_FALSE(device.isBatteryMonitoringEnabled());
    // -1 is the exact marker for an unknown level, hence EXPECT_EQ and no tolerance. The fake
    // holds 0.57, so a value leaking through would show.
    EXPECT_EQ(device.batteryLevel(), -1.0f);
    EXPECT_EQ(device.batteryState(), BatteryState::Unknown);
    EXPECT_FALSE(battery->isStarted());
}

TEST(DeviceBattery, MonitoringStartsAndStopsTheSource) {
    ScopedFakeBattery battery(0.57f, BatteryState::Charging);
    auto& device = Device::currentDevice();
    // Collecting starts before monitoring is switched on, so a notification caused by the switch
    // itself would be caught below.
    BatteryNotifications notifications;

    device.setBatteryMonitoringEnabled(true);
    EXPECT_TRUE(battery->isStarted());
    EXPECT_FLOAT_EQ(device.batteryLevel(), 0.57f);
    EXPECT_EQ(device.batteryState(), BatteryState::Charging);
    device.setBatteryMonitoringEnabled(true);  // again: no second start
    EXPECT_EQ(battery->startCount(), 1);
    EXPECT_TRUE(notifications.received.empty());  // switching on is no change of the battery

    device.setBatteryMonitoringEnabled(false);
    EXPECT_FALSE(battery->isStarted());
    EXPECT_EQ(device.batteryLevel(), -1.0f);
    EXPECT_EQ(device.batteryState(), BatteryState::Unknown);
}

TEST(DeviceBattery, PostsChangesWithTheDeviceAndTheNewValue) {
    ScopedFakeBattery battery(0.8f, BatteryState::Unplugged);
    auto& device = Device::currentDevice();
    device.setBatteryMonitoringEnabled(true);
    // Here monitoring is already on when collecting starts, so the counts below come from the two
    // changes alone.
    BatteryNotifications notifications;

    battery->setLevel(0.57f);
    ASSERT_EQ(notifications.received.size(), 1u);
    // A reference into the vector: the next notification may reallocate it, so every check on this
    // entry comes before setState.
    const Notification& level = notifications.received[0];
    EXPECT_EQ(level.name, platform::BatteryLevelDidChangeNotification);
    EXPECT_EQ(level.object, &device);
    ASSERT_TRUE(level.userInfo.has_value());
    EXPECT_FLOAT_EQ(level.userInfo->value(QStringLiteral("batteryLevel")).toFloat(), 0.57f);
    EXPECT_FLOAT_EQ(device.batteryLevel(), 0.57f);  // an observer reads the new level

    battery->setState(BatteryState::Charging);
    ASSERT_EQ(notifications.received.size(), 2u);
    const Notification& state = notifications.received[1];
    EXPECT_EQ(state.name, platform::BatteryStateDidChangeNotification);
    EXPECT_EQ(state.object, &device);
    // The state travels as a word, not as a number, and describeUserInfo puts quotes around it.
    EXPECT_EQ(platform::describeUserInfo(state.userInfo),
              QStringLiteral("{batteryState = \"charging\";}"));
}

TEST(DeviceBattery, PostsNothingWhileMonitoringIsOff) {
    ScopedFakeBattery battery(0.8f, BatteryState::Unplugged);
    auto& device = Device::currentDevice();
    BatteryNotifications notifications;

    // Three situations in a row must stay silent: a change before monitoring, switching on and
    // off, and changes after it has stopped.
    battery->setLevel(0.5f);
    device.setBatteryMonitoringEnabled(true);
    device.setBatteryMonitoringEnabled(false);
    battery->setLevel(0.4f);
    battery->setState(BatteryState::Full);
    EXPECT_TRUE(notifications.received.empty());
}

TEST(DeviceBattery, ANewSourceWhileMonitoringIsStartedAndAnnounced) {
    ScopedFakeBattery first(0.8f, BatteryState::Unplugged);
    auto& device = Device::currentDevice();
    device.setBatteryMonitoringEnabled(true);
    BatteryNotifications notifications;

    auto second = std::make_unique<FakeBatteryBackend>(0.3f, BatteryState::Unplugged);
    // The device takes ownership with the move below and leaves the unique_ptr empty, so this raw
    // pointer is the test's way to keep driving the source. It is valid as long as the device
    // keeps that source.
    FakeBatteryBackend* secondRaw = second.get();
    device.setBatteryBackend(std::move(second));  // the first one is gone now
    EXPECT_TRUE(secondRaw->isStarted());
    EXPECT_FLOAT_EQ(device.batteryLevel(), 0.3f);
    // From 0.8 to 0.3 is a change of level; Unplugged on both sides is none of state. A swap
    // therefore posts one notification, not two.
    ASSERT_EQ(notifications.received.size(), 1u);  // the level moved, the state did not
    EXPECT_EQ(notifications.received[0].name, platform::BatteryLevelDidChangeNotification);

    secondRaw->setLevel(0.2f);
    EXPECT_EQ(notifications.received.size(), 2u);
}

// A failed ASSERT leaves this helper, not the calling test. The file is closed when the function
// returns, so the full contents are on disk by then.
void writeFile(const QString& path, const QByteArray& contents) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(contents);
}

TEST(DeviceBattery, FollowsTheKernelFilesThroughNotifications) {
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("BAT0")));
    const QString battery = root.filePath(QStringLiteral("BAT0"));
    // The directory is filled before the source is created, so the source finds a complete battery
    // from its first look.
    writeFile(battery + QStringLiteral("/type"), "Battery\n");
    writeFile(battery + QStringLiteral("/capacity"), "64\n");
    writeFile(battery + QStringLiteral("/status"), "Discharging\n");

    // Declared after root and so destroyed before it: the source reading these files is gone
    // before the directory is deleted.
    ScopedFakeBattery cleanup;  // leaves the device with monitoring off and no real source
    auto& device = Device::currentDevice();
    auto backend = platform::makeSysfsBatteryBackend(root.path(), 10);
    ASSERT_NE(backend, nullptr);
    // The spy attaches while backend still points at the source; after the move the pointer is
    // null.
    QSignalSpy levelSpy(backend.get(), &platform::BatteryBackend::levelChanged);
    device.setBatteryBackend(std::move(backend));
    device.setBatteryMonitoringEnabled(true);
    EXPECT_FLOAT_EQ(device.batteryLevel(), 0.64f);

    BatteryNotifications notifications;
    writeFile(battery + QStringLiteral("/capacity"), "63\n");
    // Waiting runs the event loop, which the source needs to notice the file. It ends at the first
    // levelChanged or fails after five seconds.
    ASSERT_TRUE(levelSpy.wait(5000));
    ASSERT_EQ(notifications.received.size(), 1u);
    EXPECT_EQ(platform::describeUserInfo(notifications.received[0].userInfo),
              QStringLiteral("{batteryLevel = \"0.63\";}"));
}

TEST(DeviceIdiom, PadIdiomNeedsAnAnswerThatIsNotPhone) {
    auto& device = Device::currentDevice();
    // With no idiom set the device does not answer the query, and isPadIdiom then says false just
    // as it does for a phone.
    const struct {
        std::optional<platform::UserInterfaceIdiom> idiom;
        bool answers;
        bool pad;
    } cases[] = {
        {platform::UserInterfaceIdiom::Phone, true, false},
        {platform::UserInterfaceIdiom::Pad, true, true},
        {std::nullopt, false, false},
    };
    for (const auto& c : cases) {
        device.setUserInterfaceIdiom(c.idiom);
        EXPECT_EQ(device.answersIdiomQuery(), c.answers);
        EXPECT_EQ(platform::isPadIdiom(), c.pad);
    }
    // The device outlives this test, so the phone idiom is put back for whatever runs next.
    device.setUserInterfaceIdiom(platform::UserInterfaceIdiom::Phone);
}

}  // namespace
