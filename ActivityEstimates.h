#pragma once

#include <QString>
#include <array>
#include <optional>

// Which device models list a line, by a test on the model name.
enum class EstimateCondition {
    Always,
    ModelContainsIPhone,  // talk time (one test for both lines)
    ModelLacksIPod,       // 3G internet and hotspot (a test of its own for each)
    ModelIsIPhone4S,      // Siri
};

enum class EstimateKind { ModelName, Activity, RechargeTime };

// One line of the estimate list: a format with one "%@", the minutes the activity lasts on a
// full charge (none for the model line and the recharge line), and who lists it.
struct ActivityEstimate {
    EstimateKind kind;
    const char* format;
    std::optional<float> minutesAtFullCharge;
    EstimateCondition condition;
};

// The lines in display order. The first names the model, the last gives the recharge time.
extern const std::array<ActivityEstimate, 24> activityEstimates;

// `format` with its "%@" replaced by `argument`.
QString fillFormat(const char* format, const QString& argument);
