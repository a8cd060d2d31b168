/*
 * Holds the fixed rows of the battery estimate list and the helper that puts a value into a row's
 * text. Each row carries its own wording, full-charge minutes and listing condition, so adding an
 * activity means adding a row and raising the array size here and in the header. With too few rows
 * for that size, the remainder would be value-initialised, with a null format. The first and last
 * rows have no minutes, so code that reads the table must test the optional or the kind first.
 */
#include "ActivityEstimates.h"

// The spaces before "%@" are part of each line's text.
const std::array<ActivityEstimate, 24> activityEstimates = {{
    {EstimateKind::ModelName, "My Device              %@", std::nullopt, EstimateCondition::Always},
    {EstimateKind::Activity, "Talk Time 2G       %@", 960.0f,
     EstimateCondition::ModelContainsIPhone},
    {EstimateKind::Activity, "Talk Time 3G       %@", 435.0f,
     EstimateCondition::ModelContainsIPhone},
    {EstimateKind::Activity, "WiFi Internet       %@", 600.0f, EstimateCondition::Always},
    {EstimateKind::Activity, "3G Internet          %@", 420.0f, EstimateCondition::ModelLacksIPod},
    {EstimateKind::Activity, "Video Play           %@", 600.0f, EstimateCondition::Always},
    {EstimateKind::Activity, "Youtube Play       %@", 480.0f, EstimateCondition::Always},
    {EstimateKind::Activity, "Video Recording %@", 180.0f, EstimateCondition::Always},
    {EstimateKind::Activity, "Audio Play           %@", 2400.0f, EstimateCondition::Always},
    {EstimateKind::Activity, "BT Audio Play     %@", 960.0f, EstimateCondition::Always},
    {EstimateKind::Activity, "2D Game Play     %@", 200.0f, EstimateCondition::Always},
    {EstimateKind::Activity, "3D Game Play     %@", 100.0f, EstimateCondition::Always},
    {EstimateKind::Activity, "Photo Shooting  %@", 240.0f, EstimateCondition::Always},
    {EstimateKind::Activity, "GPS Navigation  %@", 180.0f, EstimateCondition::Always},
    {EstimateKind::Activity, "Kindle Reader    %@", 960.0f, EstimateCondition::Always},
    {EstimateKind::Activity, "Voice Memos     %@", 1350.0f, EstimateCondition::Always},
    {EstimateKind::Activity, "FaceTime            %@", 250.0f, EstimateCondition::Always},
    {EstimateKind::Activity, "LED Flashlight    %@", 120.0f, EstimateCondition::Always},
    {EstimateKind::Activity, "Airplane Mode    %@", 4200.0f, EstimateCondition::Always},
    {EstimateKind::Activity, "Airplay                 %@", 390.0f, EstimateCondition::Always},
    {EstimateKind::Activity, "Hotspot               %@", 450.0f, EstimateCondition::ModelLacksIPod},
    {EstimateKind::Activity, "Siri                       %@", 360.0f,
     EstimateCondition::ModelIsIPhone4S},
    {EstimateKind::Activity, "Standby Time   %@", 18000.0f, EstimateCondition::Always},
    {EstimateKind::RechargeTime, "Recharge Time   %@", std::nullopt, EstimateCondition::Always},
}};

// Replaces the first "%@" only and doesn't scan the result again, so an argument that itself
// contains "%@" comes through intact. "Airplane Mode    %@" with "70:00" gives "Airplane Mode
// 70:00".
QString fillFormat(const char* format, const QString& argument) {
    QString text = QString::fromLatin1(format);
    const qsizetype at = text.indexOf(QLatin1String("%@"));
    // indexOf gives -1 when there is no marker; the text then comes back unchanged and the
    // argument is dropped. The 2 is the marker's length.
    if (at >= 0) text.replace(at, 2, argument);
    return text;
}
