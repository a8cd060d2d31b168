// Trying another charge: the slider and the drag across the percentage label.
#include "NumericConversions.h"
#include "ViewController.h"
#include "platform/ImageView.h"
#include "platform/Label.h"
#include "platform/Slider.h"

namespace {

std::int32_t clampPercentage(std::int32_t percentage) {
    if (percentage > 100) percentage = 100;
    if (percentage < 1) percentage = 1;
    return percentage;
}

}  // namespace

void ViewController::sliderChanged(platform::Control* /*sender*/) {
    if (!slider) return;
    const std::int32_t percentage = clampPercentage(truncateToInt32(slider->value()));
    // The slider stays where the user left it.
    showPercentage(percentage, false);
}

void ViewController::touchesMoved(const platform::TouchSet& touches,
                                  const platform::Event* /*event*/) {
    customPercentageDrag(touches, true);
}

void ViewController::touchesEnded(const platform::TouchSet& touches,
                                  const platform::Event* /*event*/) {
    customPercentageDrag(touches, false);
}

void ViewController::customPercentageDrag(const platform::TouchSet& touches, bool moveSlider) {
    const platform::Touch* touch = touches.anyObject();
    // Only a touch that began on the label counts, wherever the finger is now.
    if (!touch || !batterLabel || touch->view() != batterLabel) return;
    const float x = touch->locationInView(batterLabel).x;
    const float width = batterLabel->frame().width;
    customStatus = truncateToInt32((x * 100.0f) / width);
    customStatus = clampPercentage(customStatus);
    showPercentage(customStatus, moveSlider);
}

void ViewController::showPercentage(std::int32_t percentage, bool moveSlider) {
    if (batterLabel) batterLabel->setText(QStringLiteral("%1%").arg(percentage));
    if (moveSlider && slider) slider->setValue(static_cast<float>(percentage));
    const BatteryBarGeometry bar = batteryBarGeometry();
    // Whole points: the product and the quotient are taken in integers.
    const std::int32_t width = (percentage * static_cast<std::int32_t>(bar.fullWidth)) / 100;
    setBarWidth(static_cast<float>(width));
    calculateDeviceStatusWith(percentage);
}
