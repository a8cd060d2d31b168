/*
 * Checks the battery backend that reads level and state from a power_supply folder, with a
 * temporary folder in the place of the system's. The fixture lays out the files, and the tests
 * rewrite them, then either build a new backend for a first reading or wait for signals from one
 * that is running. A backend can be read without start(), but it reports changes only between
 * start() and stop(). The backend for machines with no battery source is covered at the end.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "platform/BatteryBackend.h"

using platform::BatteryBackend;
using platform::BatteryState;

namespace {

// Short, so that a change is noticed quickly. The signal timeout is 500 times as long, and is used
// up only when a test fails.
constexpr int shortPollMs = 10;
constexpr int signalTimeoutMs = 5000;

// A fake power_supply folder with an adapter and one battery.
class SysfsBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root_.isValid());
        // Not a battery, so the search has to pass over it.
        write(QStringLiteral("AC/type"), "Mains");
        write(QStringLiteral("AC/online"), "1");
        setBattery("57", "Discharging");
    }

    // Creates the supply's folder when needed. A failed ASSERT leaves only this helper, and the
    // calling test carries on.
    void write(const QString& relativePath, const QByteArray& contents) {
        const QString path = root_.filePath(relativePath);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        // Truncated so that a shorter value leaves no tail: "58" written over "100" must not read
        // as "580".
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(contents);
    }

    // Written the way the kernel writes them, with a trailing newline.
    void setBattery(const QByteArray& capacity, const QByteArray& status) {
        write(QStringLiteral("BAT0/type"), "Battery\n");
        write(QStringLiteral("BAT0/capacity"), capacity + '\n');
        write(QStringLiteral("BAT0/status"), status + '\n');
    }

    // Null when the folder has no usable battery, so tests check the pointer before using it.
    std::unique_ptr<BatteryBackend> backend(int pollMs = shortPollMs) {
        return platform::makeSysfsBatteryBackend(root_.path(), pollMs);
    }

    // gtest builds a new fixture for each test, so every test gets its own folder, which is
    // deleted afterwards.
    QTemporaryDir root_;
};

TEST_F(SysfsBackendTest, ReadsTheBattery) {
    const auto battery = backend();
    ASSERT_NE(battery, nullptr);
    EXPECT_FLOAT_EQ(battery->level(), 0.57f);
    EXPECT_EQ(battery->state(), BatteryState::Unplugged);
}

TEST_F(SysfsBackendTest, MapsTheKernelStatus) {
    // "Not charging" is the one status here that depends on the level: at 100 it means Full, at 80
    // Unplugged. Words that are not recognised give Unknown.
    const struct {
        const char* capacity;
        const char* status;
        BatteryState expected;
    } cases[] = {
        {"50", "Charging", BatteryState::Charging},
        {"50", "Discharging", BatteryState::Unplugged},
        {"100", "Full", BatteryState::Full},
        {"100", "Not charging", BatteryState::Full},
        {"80", "Not charging", BatteryState::Unplugged},
        {"50", "Unknown", BatteryState::Unknown},
        {"50", "charging", BatteryState::Unknown},  // the kernel's words are capitalised
        {"50", "", BatteryState::Unknown},
    };
    for (const auto& c : cases) {
        setBattery(c.capacity, c.status);
        // A new backend for each case, so that this tests a first reading and not a change.
        const auto battery = backend();
        ASSERT_NE(battery, nullptr);
        EXPECT_EQ(battery->state(), c.expected) << c.status << " at " << c.capacity;
    }
}

TEST_F(SysfsBackendTest, UnreadableValuesGiveUnknown) {
    // A level of -1 means unknown. The whole text must be a number, so "12abc" is not read as 12.
    // 101 is cut to 1.0, while a number of 100000 digits is refused and not cut.
    const struct {
        QByteArray capacity;
        float expectedLevel;
    } cases[] = {
        {"garbage", -1.0f},
        {"", -1.0f},
        {"-3", -1.0f},
        {"12abc", -1.0f},
        {"101", 1.0f},  // some firmware overshoots
        {QByteArray(100000, '9'), -1.0f},
    };
    for (const auto& c : cases) {
        setBattery(c.capacity, "Discharging");
        const auto battery = backend();
        ASSERT_NE(battery, nullptr);
        // Only the first 20 characters go into the message, because one case is 100000 long.
        EXPECT_EQ(battery->level(), c.expectedLevel) << c.capacity.left(20).constData();
    }
    // No capacity and no status at all.
    QFile::remove(root_.filePath(QStringLiteral("BAT0/capacity")));
    QFile::remove(root_.filePath(QStringLiteral("BAT0/status")));
    const auto battery = backend();
    // The type file alone is enough for a battery to be found. Missing readings make its values
    // unknown, not the backend null.
    ASSERT_NE(battery, nullptr);
    EXPECT_EQ(battery->level(), -1.0f);
    EXPECT_EQ(battery->state(), BatteryState::Unknown);
}

TEST_F(SysfsBackendTest, FallsBackToTheEnergyCounters) {
    // Removed so that the level can only come from the counters: 25000000 / 50000000 = 0.5.
    QFile::remove(root_.filePath(QStringLiteral("BAT0/capacity")));
    write(QStringLiteral("BAT0/energy_now"), "25000000\n");
    write(QStringLiteral("BAT0/energy_full"), "50000000\n");
    const auto battery = backend();
    ASSERT_NE(battery, nullptr);
    EXPECT_FLOAT_EQ(battery->level(), 0.5f);
}

TEST_F(SysfsBackendTest, NoticesAChangeAtTheNextPoll) {
    const auto battery = backend();
    ASSERT_NE(battery, nullptr);
    battery->start();
    // The spies are attached after start(), so they count only the changes made below and not the
    // first reading.
    QSignalSpy levelSpy(battery.get(), &BatteryBackend::levelChanged);
    QSignalSpy stateSpy(battery.get(), &BatteryBackend::stateChanged);

    setBattery("58", "Discharging");
    ASSERT_TRUE(levelSpy.wait(signalTimeoutMs));
    EXPECT_FLOAT_EQ(battery->level(), 0.58f);
    EXPECT_EQ(stateSpy.count(), 0);

    setBattery("58", "Charging");
    ASSERT_TRUE(stateSpy.wait(signalTimeoutMs));
    EXPECT_EQ(battery->state(), BatteryState::Charging);
    EXPECT_EQ(levelSpy.count(), 1);  // the level did not move again
}

TEST_F(SysfsBackendTest, UnchangedFilesSendNoSignal) {
    const auto battery = backend();
    ASSERT_NE(battery, nullptr);
    battery->start();
    QSignalSpy levelSpy(battery.get(), &BatteryBackend::levelChanged);
    QSignalSpy stateSpy(battery.get(), &BatteryBackend::stateChanged);
    // Many polls go by: a bounded wait that is expected to run out.
    EXPECT_FALSE(levelSpy.wait(20 * shortPollMs));
    EXPECT_EQ(stateSpy.count(), 0);
}

TEST_F(SysfsBackendTest, AStoppedBackendDoesNotPoll) {
    const auto battery = backend();
    ASSERT_NE(battery, nullptr);
    battery->start();
    battery->stop();
    QSignalSpy levelSpy(battery.get(), &BatteryBackend::levelChanged);
    setBattery("20", "Discharging");
    EXPECT_FALSE(levelSpy.wait(20 * shortPollMs));

    battery->start();  // reads at once
    // Checked without running the event loop, so start() itself must have read the file and sent
    // the signal.
    EXPECT_FLOAT_EQ(battery->level(), 0.2f);
    EXPECT_EQ(levelSpy.count(), 1);
}

TEST_F(SysfsBackendTest, ABatteryThatVanishesReadsUnknown) {
    const auto battery = backend();
    ASSERT_NE(battery, nullptr);
    battery->start();
    QSignalSpy levelSpy(battery.get(), &BatteryBackend::levelChanged);
    // The whole folder goes while the backend is polling. The backend must stay usable and signal
    // the drop to unknown, not keep its last level.
    ASSERT_TRUE(QDir(root_.filePath(QStringLiteral("BAT0"))).removeRecursively());
    ASSERT_TRUE(levelSpy.wait(signalTimeoutMs));
    EXPECT_EQ(battery->level(), -1.0f);
    EXPECT_EQ(battery->state(), BatteryState::Unknown);
}

TEST_F(SysfsBackendTest, SkipsAbsentBatteriesAndOtherSupplies) {
    write(QStringLiteral("BAT0/present"), "0\n");
    // The only battery is marked absent, so there is no backend at all. The other tests write no
    // `present` file, and there the battery counts as present.
    EXPECT_EQ(backend(), nullptr);

    write(QStringLiteral("BAT1/type"), "Battery\n");
    write(QStringLiteral("BAT1/present"), "1\n");
    write(QStringLiteral("BAT1/capacity"), "33\n");
    // BAT0 is still absent, so 0.33 shows that the search went on to BAT1.
    const auto battery = backend();
    ASSERT_NE(battery, nullptr);
    EXPECT_FLOAT_EQ(battery->level(), 0.33f);
}

// A folder without supplies and a folder that does not exist give the same answer, null, and not a
// backend that reads unknown.
TEST(SysfsBackendWithoutBattery, GivesNoBackend) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    EXPECT_EQ(platform::makeSysfsBatteryBackend(root.path(), shortPollMs), nullptr);
    EXPECT_EQ(
        platform::makeSysfsBatteryBackend(root.filePath(QStringLiteral("missing")), shortPollMs),
        nullptr);
}

// Unlike the sysfs factory, this one gives an object even with nothing to read, so a caller can
// use it without a null check.
TEST(UnknownBackend, KnowsNothing) {
    const auto battery = platform::makeUnknownBatteryBackend();
    battery->start();
    EXPECT_EQ(battery->level(), -1.0f);
    EXPECT_EQ(battery->state(), BatteryState::Unknown);
}

}  // namespace
