// The activity estimates: durations, their formatting, and which lines each model lists.
#include <gtest/gtest.h>

#include <QStringList>

#include "StringAdditions.h"
#include "ViewController.h"
#include "platform/Device.h"
#include "platform/Screen.h"
#include "support/FakeBatteryBackend.h"

using namespace test_support;

namespace {

class EstimatesTest : public ::testing::Test {
protected:
    // Pins everything the lines depend on: screen size, idiom, machine and battery. Screen and
    // device are shared by the process, so values left by another test would otherwise decide the
    // result.
    void SetUp() override {
        platform::Screen::setMainScreenBounds({0, 0, 320, 480});
        auto& device = platform::Device::currentDevice();
        device.setUserInterfaceIdiom(platform::UserInterfaceIdiom::Phone);
        device.setMachineIdentifier(QStringLiteral("iPhone4,1"));  // lists every line
        auto fake = std::make_unique<FakeBatteryBackend>();
        // The device owns the fake after the move; this pointer lets the tests set the level.
        battery = fake.get();
        device.setBatteryBackend(std::move(fake));
        device.setBatteryMonitoringEnabled(true);
    }
    void TearDown() override {
        platform::Device::currentDevice().setBatteryMonitoringEnabled(false);
        // The empty identifier drops the override, so the chosen model does not carry over into
        // other tests.
        platform::Device::currentDevice().setMachineIdentifier({});
    }

    // The duration part of the line that begins with `activity`, or "missing".
    static QString durationOf(const QStringList& lines, const QString& activity) {
        // Takes the last two words of the first matching line. "Talk Time 2G       16hrs 0min"
        // splits into Talk, Time, 2G, 16hrs, 0min and gives "16hrs 0min"; skipping empty parts
        // makes the padding irrelevant. Matching at the start keeps "Audio Play" from finding the
        // "BT Audio Play" line.
        for (const QString& line : lines) {
            if (!line.startsWith(activity)) continue;
            const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            return words.at(words.size() - 2) + QLatin1Char(' ') + words.last();
        }
        return QStringLiteral("missing");
    }

    ViewController controller{QStringLiteral("ViewController_iPhone")};  // view never loaded
    FakeBatteryBackend* battery = nullptr;
};

TEST_F(EstimatesTest, HoursAndMinutesFollowSinglePrecisionSteps) {
    // Minutes are cut, not rounded, and a float quotient may lie just below the true one. 200 / 60
    // is held as slightly less than 3 1/3, so the rest times 60 stays under 20 and gives 19. 435 /
    // 60 is exactly 7.25 and gives a full 15. For negative input both parts carry the sign. Doing
    // this in double precision or with rounding would change these texts.
    const struct {
        float minutes;
        const char* text;
    } cases[] = {
        {200.0f, "3hrs 19min"},    {100.0f, "1hrs 39min"},    {250.0f, "4hrs 9min"},
        {61.0f, "1hrs 0min"},      {125.0f, "2hrs 4min"},     {435.0f, "7hrs 15min"},
        {1350.0f, "22hrs 30min"},  {18000.0f, "300hrs 0min"}, {547.2f, "9hrs 7min"},
        {-435.0f, "-7hrs -15min"}, {-960.0f, "-16hrs 0min"},  {0.0f, "0hrs 0min"},
        {99.0f, "1hrs 39min"},     {9.6f, "0hrs 9min"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(controller.getHourMinutesFromMins(c.minutes), QString::fromLatin1(c.text))
            << c.minutes;
    }
}

TEST_F(EstimatesTest, DurationsAtChosenPercentages) {
    // Each duration is the full one times the percentage: Talk Time 2G has 960 minutes, at 57
    // percent 547.2, which is 9hrs 7min. Recharge Time runs the other way, from 125 minutes for an
    // empty battery: at 57 percent the missing 43 percent take 53.75 minutes, shown as 53.
    const struct {
        const char* activity;
        const char* at100;
        const char* at57;
        const char* at1;
    } table[] = {
        {"Talk Time 2G", "16hrs 0min", "9hrs 7min", "0hrs 9min"},
        {"Talk Time 3G", "7hrs 15min", "4hrs 7min", "0hrs 4min"},
        {"WiFi Internet", "10hrs 0min", "5hrs 41min", "0hrs 6min"},
        {"3G Internet", "7hrs 0min", "3hrs 59min", "0hrs 4min"},
        {"Video Play", "10hrs 0min", "5hrs 41min", "0hrs 6min"},
        {"Youtube Play", "8hrs 0min", "4hrs 33min", "0hrs 4min"},
        {"Video Recording", "3hrs 0min", "1hrs 42min", "0hrs 1min"},
        {"Audio Play", "40hrs 0min", "22hrs 47min", "0hrs 24min"},
        {"BT Audio Play", "16hrs 0min", "9hrs 7min", "0hrs 9min"},
        {"2D Game Play", "3hrs 19min", "1hrs 54min", "0hrs 2min"},
        {"3D Game Play", "1hrs 39min", "0hrs 57min", "0hrs 1min"},
        {"Photo Shooting", "4hrs 0min", "2hrs 16min", "0hrs 2min"},
        {"GPS Navigation", "3hrs 0min", "1hrs 42min", "0hrs 1min"},
        {"Kindle Reader", "16hrs 0min", "9hrs 7min", "0hrs 9min"},
        {"Voice Memos", "22hrs 30min", "12hrs 49min", "0hrs 13min"},
        {"FaceTime", "4hrs 9min", "2hrs 22min", "0hrs 2min"},
        {"LED Flashlight", "2hrs 0min", "1hrs 8min", "0hrs 1min"},
        {"Airplane Mode", "70hrs 0min", "39hrs 54min", "0hrs 42min"},
        {"Airplay", "6hrs 30min", "3hrs 42min", "0hrs 3min"},
        {"Hotspot", "7hrs 30min", "4hrs 16min", "0hrs 4min"},
        {"Siri", "6hrs 0min", "3hrs 25min", "0hrs 3min"},
        {"Standby Time", "300hrs 0min", "171hrs 0min", "3hrs 0min"},
        {"Recharge Time", "0hrs 0min", "0hrs 53min", "2hrs 3min"},
    };
    battery->setLevel(1.0f);
    // Each pair is a percentage and the table column it must match. 0 asks for the battery's real
    // level, which is full here, so it shares column 0 with 100.
    for (const auto& [percentage, column] : {std::pair{100, 0}, {57, 1}, {1, 2}, {0, 0}}) {
        controller.calculateDeviceStatusWith(percentage);
        const QStringList lines = controller.deviceLines();
        // The 23 activities of the table and the device line before them.
        ASSERT_EQ(lines.size(), 24);
        for (const auto& row : table) {
            const char* expected = column == 0 ? row.at100 : column == 1 ? row.at57 : row.at1;
            EXPECT_EQ(durationOf(lines, QString::fromLatin1(row.activity)),
                      QString::fromLatin1(expected))
                << row.activity << " at " << percentage;
        }
    }
}

// The padding differs from line to line and is part of the text. durationOf skips it, so the exact
// strings are compared here.
TEST_F(EstimatesTest, LinesKeepTheirExactSpacing) {
    controller.calculateDeviceStatusWith(100);
    const QStringList lines = controller.deviceLines();
    ASSERT_EQ(lines.size(), 24);
    EXPECT_EQ(lines.at(0), QStringLiteral("My Device              iPhone 4S"));
    EXPECT_EQ(lines.at(1), QStringLiteral("Talk Time 2G       16hrs 0min"));
    EXPECT_EQ(lines.at(7), QStringLiteral("Video Recording 3hrs 0min"));
    EXPECT_EQ(lines.at(21), QStringLiteral("Siri                       6hrs 0min"));
    EXPECT_EQ(lines.at(23), QStringLiteral("Recharge Time   0hrs 0min"));
}

TEST_F(EstimatesTest, RealLevelMovesSliderAndLabelOnlyForZero) {
    // Without a loaded view there is no slider or label; the lines alone follow the level.
    battery->setLevel(0.0f);
    controller.calculateDeviceStatusWith(0);
    const QStringList lines = controller.deviceLines();
    // Leaves out the first line, which names the device, and the last, the recharge time, which is
    // longest when the battery is empty.
    for (qsizetype i = 1; i + 1 < lines.size(); ++i) EXPECT_TRUE(lines.at(i).endsWith("0hrs 0min"));
    // An empty battery needs all 125 minutes, shown as 2hrs 4min because 125 / 60 in a float falls
    // just short.
    EXPECT_EQ(durationOf(lines, QStringLiteral("Recharge Time")), QStringLiteral("2hrs 4min"));

    // The unknown level is not clamped: it counts as -100 percent. 960 minutes become -960, and
    // recharging covers 200 percent, 250 minutes, shown as 4hrs 9min.
    battery->setLevel(-1.0f);
    controller.calculateDeviceStatusWith(0);
    EXPECT_EQ(durationOf(controller.deviceLines(), QStringLiteral("Talk Time 2G")),
              QStringLiteral("-16hrs 0min"));
    EXPECT_EQ(durationOf(controller.deviceLines(), QStringLiteral("Talk Time 3G")),
              QStringLiteral("-7hrs -15min"));
    EXPECT_EQ(durationOf(controller.deviceLines(), QStringLiteral("Recharge Time")),
              QStringLiteral("4hrs 9min"));
}

// The lines are rebuilt on each call; appending to the old ones would give 48 here.
TEST_F(EstimatesTest, EachCallLeavesOneSetOfLines) {
    controller.calculateDeviceStatusWith(40);
    controller.calculateDeviceStatusWith(40);
    EXPECT_EQ(controller.deviceLines().size(), 24);
}

TEST_F(EstimatesTest, ModelDecidesTheLines) {
    // The counts follow from the flags. 24 is the full list; without Siri it is 23; without the
    // two talk times as well it is 21; an iPod also lacks 3G Internet and Hotspot, which leaves
    // 19. The simulator rows pair a machine name with a screen width, 320 for the iPhone and 768
    // for the iPad.
    const struct {
        const char* machine;
        float screenWidth;
        const char* model;
        int count;
        bool talkTime, internet3G, hotspot, siri;
    } cases[] = {
        {"iPhone4,1", 320, "iPhone 4S", 24, true, true, true, true},
        {"iPhone3,1", 320, "iPhone 4", 23, true, true, true, false},
        {"iPhone9,9", 320, "Unknown iPhone", 23, true, true, true, false},
        {"iPad3,3", 768, "iPad 3G", 21, false, true, true, false},
        {"iPad7,1", 768, "Unknown iOS device", 21, false, true, true, false},
        {"iPod4,1", 320, "iPod touch 4G", 19, false, false, false, false},
        {"iPod9,1", 320, "Unknown iPod", 19, false, false, false, false},
        {"x86_64", 320, "iPhone Simulator", 23, true, true, true, false},
        {"i386", 768, "iPad Simulator", 21, false, true, true, false},
        {"aarch64", 320, "Unknown iOS device", 21, false, true, true, false},
    };
    for (const auto& c : cases) {
        // Width and machine are both set before the calculation, since the model name is worked
        // out from them during the call.
        platform::Screen::setMainScreenBounds({0, 0, c.screenWidth, 480});
        platform::Device::currentDevice().setMachineIdentifier(QString::fromLatin1(c.machine));
        controller.calculateDeviceStatusWith(50);
        const QStringList lines = controller.deviceLines();
        SCOPED_TRACE(c.machine);
        EXPECT_EQ(lines.size(), c.count);
        EXPECT_EQ(lines.front(), QStringLiteral("My Device              ") + c.model);
        EXPECT_EQ(durationOf(lines, "Talk Time 2G") != "missing", c.talkTime);
        EXPECT_EQ(durationOf(lines, "Talk Time 3G") != "missing", c.talkTime);
        EXPECT_EQ(durationOf(lines, "3G Internet") != "missing", c.internet3G);
        EXPECT_EQ(durationOf(lines, "Hotspot") != "missing", c.hotspot);
        EXPECT_EQ(durationOf(lines, "Siri") != "missing", c.siri);
        EXPECT_TRUE(lines.back().startsWith("Recharge Time   "));
    }
}

TEST(StringAdditionsTest, SubstringSearch) {
    EXPECT_TRUE(containsString("iPhone 4S", "iPhone"));
    EXPECT_FALSE(containsString("iPhone 4S", "iphone"));
    EXPECT_TRUE(containsString("iPhone 4S", "iphone", CaseInsensitiveSearch));
    EXPECT_FALSE(containsString("iPhone", ""));  // nothing sought is never found
    EXPECT_FALSE(containsString("", "iPod"));
    // Anchored and backwards together accept a match at the very end; anchored alone, as in the
    // next line, accepts one at the very start.
    EXPECT_TRUE(containsString("Unknown iPod", "iPod", AnchoredSearch | BackwardsSearch));
    EXPECT_FALSE(containsString("Unknown iPod", "iPod", AnchoredSearch));
}

}  // namespace
