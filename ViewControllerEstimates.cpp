// The activity estimates of the main screen: from a charge level to the picker's lines.
#include <optional>

#include "ActivityEstimates.h"
#include "NumericConversions.h"
#include "StringAdditions.h"
#include "ViewController.h"
#include "platform/Device.h"
#include "platform/Label.h"
#include "platform/PickerView.h"
#include "platform/Slider.h"

namespace {

// (1 - level) * 100 * 75 / 60 minutes, in double precision in exactly this order.
float rechargeMinutes(float rechargeLevel) {
    // Each missing percent costs 75 / 60 = 1.25 minutes: a level of 0.25 leaves 75 percent and
    // gives 93.75 minutes, a full battery 0.
    const double minutes = (1.0 - static_cast<double>(rechargeLevel)) * 100.0 * 75.0 / 60.0;
    return static_cast<float>(minutes);
}

}  // namespace

// Settles the level as a fraction (50 becomes 0.5), then turns the estimates table into lines in
// table order. As 0 stands for the real battery, it cannot mean an empty one; showPercentage
// passes at least 1.
void ViewController::calculateDeviceStatusWith(std::int32_t percentage) {
    platform::Device& device = platform::Device::currentDevice();
    float level = 0.0f;
    float rechargeLevel = 0.0f;
    if (percentage == 0) {
        level = device.batteryLevel();
        const float shown = level * 100.0f;
        if (slider) slider->setValue(shown);
        // The label drops the fraction that the slider keeps: a level of 0.625 reads 62% with the
        // slider at 62.5.
        if (batterLabel) batterLabel->setText(QStringLiteral("%1%").arg(truncateToInt32(shown)));
        rechargeLevel = device.batteryLevel();
    } else {
        level = static_cast<float>(percentage) / 100.0f;
        rechargeLevel = level;
    }

    deviceDataArray.clear();
    // The model name is asked for anew at each test; both talk-time lines share one test.
    std::optional<bool> listsTalkTime;
    for (const ActivityEstimate& row : activityEstimates) {
        // Model and recharge lines continue with the next row at once, so their condition is not
        // consulted; only activities go on to the test below.
        switch (row.kind) {
            case EstimateKind::ModelName:
                deviceDataArray.append(fillFormat(row.format, platform::deviceModelName()));
                continue;
            case EstimateKind::RechargeTime:
                deviceDataArray.append(
                    fillFormat(row.format, getHourMinutesFromMins(rechargeMinutes(rechargeLevel))));
                continue;
            case EstimateKind::Activity:
                break;
        }
        bool listed = true;
        switch (row.condition) {
            case EstimateCondition::Always:
                break;
            case EstimateCondition::ModelContainsIPhone:
                if (!listsTalkTime) {
                    listsTalkTime =
                        containsString(platform::deviceModelName(), QStringLiteral("iPhone"));
                }
                listed = *listsTalkTime;
                break;
            case EstimateCondition::ModelLacksIPod:
                listed = !containsString(platform::deviceModelName(), QStringLiteral("iPod"));
                break;
            case EstimateCondition::ModelIsIPhone4S:
                // Unlike the substring tests, this needs the whole name to be equal, so a longer
                // model name leaves the row out.
                listed = platform::deviceModelName() == QLatin1String("iPhone 4S");
                break;
        }
        if (!listed) continue;
        // A row without a full-charge time counts as 0 and reads "0hrs 0min".
        const float minutes = level * row.minutesAtFullCharge.value_or(0.0f);
        deviceDataArray.append(fillFormat(row.format, getHourMinutesFromMins(minutes)));
    }

    if (picker) picker->reloadAllComponents();
}

// Fractions of a minute are cut, not rounded: 93.75 gives h = 1.5625 and q = 1, then 0.5625 * 60 =
// 33.75, so "1hrs 33min". Hours do not roll over into days: 1500 minutes read "25hrs 0min".
QString ViewController::getHourMinutesFromMins(float minutes) const {
    const float h = minutes / 60.0f;
    const std::int32_t hours = truncateToInt32(h);
    const std::int32_t q = truncateToInt32(minutes) / 60;
    const std::int32_t wholeMinutes = truncateToInt32((h - static_cast<float>(q)) * 60.0f);
    return QStringLiteral("%1hrs %2min").arg(hours).arg(wholeMinutes);
}
