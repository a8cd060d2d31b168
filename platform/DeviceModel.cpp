/*
 * Turns a machine identifier into a readable model name. The current device's identifier and the
 * main screen's width, if there is a main screen, go to a lookup that tries the rule table first,
 * then the simulator identifiers, then falls back to a generic name. The lookup takes both values
 * as arguments and reads no device state itself.
 */
#include <array>

#include "platform/Device.h"
#include "platform/Screen.h"

namespace platform {

namespace {

enum class Match { Equals, BeginsWith };

struct ModelRule {
    Match match;
    const char* machine;
    const char* modelName;
};

// Checked in order: the first rule that matches names the model.
constexpr std::array modelRules{
    ModelRule{Match::Equals, "iFPGA", "iFPGA"},
    ModelRule{Match::Equals, "iPhone1,1", "iPhone 1G"},
    ModelRule{Match::Equals, "iPhone1,2", "iPhone 3G"},
    ModelRule{Match::BeginsWith, "iPhone2", "iPhone 3GS"},
    ModelRule{Match::BeginsWith, "iPhone3", "iPhone 4"},
    ModelRule{Match::BeginsWith, "iPhone4", "iPhone 4S"},
    ModelRule{Match::Equals, "iPod1,1", "iPod touch 1G"},
    ModelRule{Match::Equals, "iPod2,1", "iPod touch 2G"},
    ModelRule{Match::Equals, "iPod3,1", "iPod touch 3G"},
    ModelRule{Match::Equals, "iPod4,1", "iPod touch 4G"},
    ModelRule{Match::Equals, "iPad1,1", "iPad 1G"},
    ModelRule{Match::Equals, "iPad2,1", "iPad 2G"},
    ModelRule{Match::Equals, "iPad2,2", "iPad 2G"},
    ModelRule{Match::Equals, "iPad3,3", "iPad 3G"},
    ModelRule{Match::BeginsWith, "iPhone", "Unknown iPhone"},
    ModelRule{Match::BeginsWith, "iPod", "Unknown iPod"},
    ModelRule{Match::BeginsWith, "iPad", "Unknown iOS device"},
};

// Both kinds of rule compare case-sensitively, so "iphone3,1" matches none of them.
bool matches(const ModelRule& rule, const QString& machine) {
    const QLatin1String pattern(rule.machine);
    return rule.match == Match::Equals ? machine == pattern
                                       : machine.startsWith(pattern, Qt::CaseSensitive);
}

}  // namespace

QString modelNameForMachine(const QString& machine, std::optional<float> mainScreenWidth) {
    // "iPad3,1" has no rule of its own, so it gets as far as the bare "iPad" prefix and becomes
    // "Unknown iOS device". A more specific rule placed after that prefix would never be reached.
    for (const ModelRule& rule : modelRules) {
        if (matches(rule, machine)) return QString::fromLatin1(rule.modelName);
    }
    // A PC: the simulator, sized by its screen.
    if (machine.endsWith(QLatin1String("86"), Qt::CaseSensitive) ||
        machine == QLatin1String("x86_64")) {
        // A missing width counts as a phone, and 768 itself as a tablet: 767 gives "iPhone
        // Simulator", 768 gives "iPad Simulator".
        return !mainScreenWidth || *mainScreenWidth < 768.0f ? QStringLiteral("iPhone Simulator")
                                                             : QStringLiteral("iPad Simulator");
    }
    return QStringLiteral("Unknown iOS device");
}

QString deviceModelName() {
    const Screen* screen = Screen::mainScreen();
    const std::optional<float> width =
        screen ? std::optional<float>(screen->bounds().width) : std::nullopt;
    return modelNameForMachine(Device::currentDevice().machineIdentifier(), width);
}

}  // namespace platform
