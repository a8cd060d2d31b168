/*
 * Checks how a machine identifier is turned into a readable model name. Two tables call the
 * mapping directly with an identifier and a screen width; the fixture's tests go through the
 * current device and main screen, which are shared settings and so are reset after each test.
 */
#include <gtest/gtest.h>

#include <optional>

#include "platform/Device.h"
#include "platform/Screen.h"

using platform::modelNameForMachine;

namespace {

// Plain C strings keep the table constexpr; they become QStrings only inside the loop.
struct ModelCase {
    const char* machine;
    const char* modelName;
};

// Each rule in turn, plus identifiers that show the order in which the rules are tried.
constexpr ModelCase modelCases[] = {
    {"iFPGA", "iFPGA"},
    {"iPhone1,1", "iPhone 1G"},
    {"iPhone1,2", "iPhone 3G"},
    {"iPhone2,1", "iPhone 3GS"},
    {"iPhone3,1", "iPhone 4"},
    {"iPhone3,3", "iPhone 4"},
    {"iPhone4,1", "iPhone 4S"},
    {"iPhone4", "iPhone 4S"},
    {"iPod1,1", "iPod touch 1G"},
    {"iPod2,1", "iPod touch 2G"},
    {"iPod3,1", "iPod touch 3G"},
    {"iPod4,1", "iPod touch 4G"},
    {"iPad1,1", "iPad 1G"},
    {"iPad2,1", "iPad 2G"},
    {"iPad2,2", "iPad 2G"},
    {"iPad3,3", "iPad 3G"},
    {"iPhone1,3", "Unknown iPhone"},
    {"iPhone5,1", "Unknown iPhone"},
    {"iPhone", "Unknown iPhone"},
    {"iPod5,1", "Unknown iPod"},
    {"iPod1,2", "Unknown iPod"},
    {"iPad3,1", "Unknown iOS device"},
    {"iPad2,3", "Unknown iOS device"},
    {"iPad86", "Unknown iOS device"},     // an iPad rule comes before the simulator rule
    {"iphone4,1", "Unknown iOS device"},  // case-sensitive
    {"iFPGA2", "Unknown iOS device"},
    {"aarch64", "Unknown iOS device"},
    {"", "Unknown iOS device"},
    {"x86_64 ", "Unknown iOS device"},
};

// Identifiers that match no exact rule fall back by family: iPhone5,1 gives "Unknown iPhone" and
// iPod5,1 "Unknown iPod", but iPad3,1 gets the general "Unknown iOS device". The width is 320
// throughout, and no row here is expected to reach the simulator names.
TEST(ModelNameForMachine, FollowsTheRulesInOrder) {
    for (const ModelCase& c : modelCases) {
        EXPECT_EQ(modelNameForMachine(QString::fromLatin1(c.machine), 320.0f),
                  QString::fromLatin1(c.modelName))
            << "machine \"" << c.machine << "\"";
    }
}

// The limit is 768 and belongs to the iPad: 767.9 still gives the iPhone name. An absent width
// also counts as iPhone.
TEST(ModelNameForMachine, SimulatorFollowsTheMainScreenWidth) {
    const struct {
        const char* machine;
        std::optional<float> width;
        const char* modelName;
    } cases[] = {
        {"x86_64", 320.0f, "iPhone Simulator"},       {"x86_64", 768.0f, "iPad Simulator"},
        {"x86_64", 767.9f, "iPhone Simulator"},       {"x86_64", 1024.0f, "iPad Simulator"},
        {"x86_64", std::nullopt, "iPhone Simulator"}, {"i386", 320.0f, "iPhone Simulator"},
        {"i686", 768.0f, "iPad Simulator"},           {"86", std::nullopt, "iPhone Simulator"},
        {"i686", std::nullopt, "iPhone Simulator"},
    };
    for (const auto& c : cases) {
        // A failure message prints -1 for an absent width, as an empty optional must not be
        // dereferenced.
        EXPECT_EQ(modelNameForMachine(QString::fromLatin1(c.machine), c.width),
                  QString::fromLatin1(c.modelName))
            << c.machine << " at " << (c.width ? *c.width : -1.0f);
    }
}

// The current device's name comes from its identifier and the configured main screen.
class DeviceModelNameTest : public ::testing::Test {
protected:
    // Device and Screen hold their settings for the whole process, so values left behind would
    // reach later tests. An empty identifier removes the override.
    void TearDown() override {
        platform::Device::currentDevice().setMachineIdentifier({});
        platform::Screen::clearMainScreen();
    }
};

// The name is worked out afresh on every call: with the identifier left at x86_64, changing only
// the main screen switches the answer from iPhone to iPad and back.
TEST_F(DeviceModelNameTest, UsesTheMachineIdentifierAndTheMainScreen) {
    auto& device = platform::Device::currentDevice();
    device.setMachineIdentifier(QStringLiteral("iPhone4,1"));
    EXPECT_EQ(platform::deviceModelName(), QStringLiteral("iPhone 4S"));

    device.setMachineIdentifier(QStringLiteral("x86_64"));
    // No main screen means no width, the same case as std::nullopt in the table above.
    platform::Screen::clearMainScreen();
    EXPECT_EQ(platform::deviceModelName(), QStringLiteral("iPhone Simulator"));
    platform::Screen::setMainScreenBounds({0, 0, 768, 1024});
    EXPECT_EQ(platform::deviceModelName(), QStringLiteral("iPad Simulator"));
    platform::Screen::setMainScreenBounds({0, 0, 320, 480});
    EXPECT_EQ(platform::deviceModelName(), QStringLiteral("iPhone Simulator"));
}

TEST_F(DeviceModelNameTest, WithoutOverrideTheMachineIsUnames) {
    auto& device = platform::Device::currentDevice();
    device.setMachineIdentifier({});
    // The result depends on the host, so the test asks only that it isn't empty and computes the
    // expected name from it instead of fixing one.
    const QString machine = device.machineIdentifier();
    EXPECT_FALSE(machine.isEmpty());
    // Has to match the 320 passed below; on an x86_64 host both sides are then "iPhone Simulator".
    platform::Screen::setMainScreenBounds({0, 0, 320, 480});
    EXPECT_EQ(platform::deviceModelName(), modelNameForMachine(machine, 320.0f));
}

}  // namespace
