/*
 * Runs the main screen: it wires up the interface file, draws the battery bar, listens to the
 * battery, feeds the picker and opens the tips. Readings pass through calculateDeviceStatusWith,
 * which refills deviceDataArray and reloads the picker; called with 0 it also moves the slider and
 * label to the device's real level. The bar is separate: its width is set by its own methods, and
 * boost takes it from the slider, so the slider has to be refreshed first.
 */
#include "ViewController.h"

#include <memory>

#include "ThemeSelect.h"
#include "platform/Button.h"
#include "platform/Device.h"
#include "platform/Image.h"
#include "platform/ImageView.h"
#include "platform/InterfaceFile.h"
#include "platform/Label.h"
#include "platform/Log.h"
#include "platform/NavigationController.h"
#include "platform/NotificationCenter.h"
#include "platform/PopoverController.h"
#include "platform/Slider.h"
#include "platform/View.h"

using platform::Rect;

namespace {

constexpr double kBarAnimationDuration = 0.5;
const QString kBarAnimationName = QStringLiteral("Battery");

// The values stand in the order x, y, full width, height. Only the width varies with the charge,
// so the left edge stays fixed and the bar grows to the right.
const BatteryBarGeometry kPhoneBar{73.0f, 311.0f, 157.0f, 100.0f};
const BatteryBarGeometry kPadBar{105.0f, 491.0f, 497.0f, 341.0f};

Rect barFrame(const BatteryBarGeometry& g, float width) {
    return {g.x, g.y, width, g.height};
}

// Opens an animation block: frame changes made after it run over half a second. Each caller must
// close the block with commitAnimations.
void beginBarAnimation() {
    platform::View::beginAnimations(kBarAnimationName, nullptr);
    platform::View::setAnimationDuration(kBarAnimationDuration);
}

}  // namespace

BatteryBarGeometry batteryBarGeometry() {
    return platform::isPadIdiom() ? kPadBar : kPhoneBar;
}

ViewController::ViewController(const QString& nibName) : platform::ViewController(nibName) {}

// The texts must match the outlet names in the interface file. The pointers start as null and are
// tested before use throughout the class, so a screen lacking one of these controls merely loses
// that part.
void ViewController::connectOutlets(platform::InterfaceWiring& wiring) {
    wiring.outlet(QStringLiteral("batteryImage"), batteryImage);
    wiring.outlet(QStringLiteral("batterLabel"), batterLabel);
    wiring.outlet(QStringLiteral("picker"), picker);
    wiring.outlet(QStringLiteral("slider"), slider);
    wiring.outlet(QStringLiteral("inAppButton"), inAppButton);
}

// The colon belongs to the action's name and must stay. The lambdas capture a bare `this`, so the
// wiring must not outlive the screen.
void ViewController::connectActions(platform::InterfaceWiring& wiring) {
    wiring.action(QStringLiteral("boost:"), [this](platform::Control* sender) { boost(sender); });
    wiring.action(QStringLiteral("reset:"), [this](platform::Control* sender) { reset(sender); });
    wiring.action(QStringLiteral("sliderChanged:"),
                  [this](platform::Control* sender) { sliderChanged(sender); });
    wiring.action(QStringLiteral("showTips:"),
                  [this](platform::Control* sender) { showTips(sender); });
}

void ViewController::viewDidLoad() {
    platform::ViewController::viewDidLoad();

    platform::Device& device = platform::Device::currentDevice();
    // Monitoring goes on first, because the level is read at the end of this method and the
    // observers below depend on battery events.
    device.setBatteryMonitoringEnabled(true);

    auto& center = platform::NotificationCenter::defaultCenter();
    center.addObserver(
        this, [this](const platform::Notification& n) { batteryStateDidChange(n); },
        platform::BatteryStateDidChangeNotification);
    center.addObserver(
        this, [this](const platform::Notification& n) { batteryLevelDidChange(n); },
        platform::BatteryLevelDidChangeNotification);

    const bool pad = platform::isPadIdiom();
    // Starts the bar empty, so that the boost at the end of this method visibly fills it up to the
    // charge.
    setBarWidth(0.0f);
    if (batteryImage) {
        batteryImage->setBackgroundColor(platform::Color::colorWithPatternImage(
            platform::Image::imageNamed(pad ? QStringLiteral("Battery_Full-Pad.png")
                                            : QStringLiteral("Battery_Full.png"))));
    }

    deviceDataArray = QStringList();

    if (slider) {
        const platform::Image track = platform::Image::imageNamed(
            pad ? QStringLiteral("Scrol_Bar_Line-Pad.png") : QStringLiteral("Scrol_Bar_Line.png"));
        const platform::Image thumb = platform::Image::imageNamed(
            pad ? QStringLiteral("Scrol_Bar-Pad.png") : QStringLiteral("Scrol_Bar.png"));
        slider->setMinimumTrackImage(track, platform::ControlStateNormal);
        slider->setMaximumTrackImage(track, platform::ControlStateNormal);
        slider->setThumbImage(thumb, platform::ControlStateNormal);
        // The highlighted state gets the same thumb, so the picture does not change while the user
        // drags it.
        slider->setThumbImage(thumb, platform::ControlStateHighlighted);
    }

    calculateDeviceStatusWith(0);
    boost(nullptr);
}

void ViewController::setBarWidth(float width) {
    if (batteryImage) batteryImage->setFrame(barFrame(batteryBarGeometry(), width));
}

// Brings the bar to the real charge. The refresh must come first, since it puts the slider at the
// device's level and the width is read back from the slider; it also stays outside the animation
// block. With the slider at 50 the phone's bar becomes 50 * 157 / 100 = 78.5 points wide,
// fractions kept, unlike showPercentage, which cuts to 78. Without a slider the width is 0.
void ViewController::boost(platform::Control* /*sender*/) {
    calculateDeviceStatusWith(0);
    beginBarAnimation();
    const float value = slider ? slider->value() : 0.0f;
    const float width = (value * batteryBarGeometry().fullWidth) / 100.0f;
    setBarWidth(width);
    platform::View::commitAnimations();
}

// Runs the bar to full width whatever the charge; slider, label and estimates keep their values.
void ViewController::reset(platform::Control* /*sender*/) {
    beginBarAnimation();
    setBarWidth(batteryBarGeometry().fullWidth);
    platform::View::commitAnimations();
}

void ViewController::reStateBatter() {
    calculateDeviceStatusWith(0);
    beginBarAnimation();
    if (batteryImage) {
        batteryImage->setFrame(barFrame(kPhoneBar, kPhoneBar.fullWidth));
        // The tablet's end width is 503 points, six more than its full width.
        batteryImage->setFrame(platform::isPadIdiom() ? barFrame(kPadBar, 503.0f)
                                                      : barFrame(kPhoneBar, kPhoneBar.fullWidth));
    }
    platform::View::commitAnimations();
}

// A change of state is only logged; the displayed figures follow the level notification instead.
void ViewController::batteryStateDidChange(const platform::Notification& notification) {
    platform::log(
        QStringLiteral("State: %1").arg(platform::describeUserInfo(notification.userInfo)));
}

void ViewController::batteryLevelDidChange(const platform::Notification& notification) {
    platform::log(
        QStringLiteral("Level: %1").arg(platform::describeUserInfo(notification.userInfo)));
    // The 0 asks for the real level, so a percentage the user was trying out is replaced in the
    // slider, label and estimates. The bar keeps its width.
    calculateDeviceStatusWith(0);
}

void ViewController::showTips(platform::Control* /*sender*/) {
    loadTips();
}

// Makes a new tips screen at each call and hands it on by ownership: to a popover on a tablet,
// otherwise to a navigation controller presented modally. If this screen has no navigation
// controller of its own, nothing is shown and the new objects are freed on return.
void ViewController::loadTips() {
    auto tips = std::make_unique<ThemeSelect>(QStringLiteral("ThemeSelect"));
    if (platform::isPadIdiom()) {
        // The popover belongs to this screen's view until it is shown, then to itself: it
        // frees itself and the tips screen when it closes.
        auto* popover = new platform::PopoverController(std::move(tips), view());
        popover->setPopoverContentSize({320.0f, 430.0f}, true);
        // Without the button the popover is anchored to a default rectangle.
        const Rect anchor = inAppButton ? inAppButton->frame() : Rect{};
        popover->presentPopoverFromRect(anchor, view(), platform::PopoverArrowDirectionAny, true);
    } else {
        auto navigation = std::make_unique<platform::NavigationController>(std::move(tips));
        if (platform::NavigationController* own = navigationController()) {
            own->presentModalViewControllerAnimated(std::move(navigation), true);
        }
    }
}

int ViewController::numberOfComponentsInPickerView(platform::PickerView* /*pickerView*/) {
    return 1;
}

int ViewController::pickerViewNumberOfRowsInComponent(platform::PickerView* /*pickerView*/,
                                                      int /*component*/) {
    // Row count and titles come from the same list, so whoever changes the list must reload the
    // picker afterwards, as calculateDeviceStatusWith does.
    return static_cast<int>(deviceDataArray.size());
}

QString ViewController::pickerViewTitleForRow(platform::PickerView* /*pickerView*/, int row,
                                              int /*component*/) {
    // The picker only asks for rows it was told exist; anything else gets no title.
    if (row < 0 || row >= deviceDataArray.size()) return {};
    return deviceDataArray.at(row);
}

void ViewController::pickerViewDidSelectRow(platform::PickerView* /*pickerView*/, int /*row*/,
                                            int /*component*/) {}

// Both upright positions are allowed and landscape is refused; the bar's coordinates are fixed per
// idiom and do not adapt to a turned screen.
bool ViewController::shouldAutorotateToInterfaceOrientation(int orientation) {
    return orientation == platform::InterfaceOrientationPortrait ||
           orientation == platform::InterfaceOrientationPortraitUpsideDown;
}

void ViewController::didReceiveMemoryWarning() {
    platform::ViewController::didReceiveMemoryWarning();
}
void ViewController::viewDidUnload() {
    platform::ViewController::viewDidUnload();
}
void ViewController::viewWillAppear(bool animated) {
    platform::ViewController::viewWillAppear(animated);
}
void ViewController::viewDidAppear(bool animated) {
    platform::ViewController::viewDidAppear(animated);
}
void ViewController::viewWillDisappear(bool animated) {
    platform::ViewController::viewWillDisappear(animated);
}
void ViewController::viewDidDisappear(bool animated) {
    platform::ViewController::viewDidDisappear(animated);
}
