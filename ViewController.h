#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

#include "platform/PickerView.h"
#include "platform/ViewController.h"

namespace platform {
class Button;
class Control;
class ImageView;
class Label;
class Slider;
struct Notification;
}  // namespace platform

// The battery bar's position and full size for the device's idiom, in points.
struct BatteryBarGeometry {
    float x;
    float y;
    float fullWidth;
    float height;
};
BatteryBarGeometry batteryBarGeometry();

// The main screen: the percentage label, the slider, the battery bar and the picker of
// activity estimates.
class ViewController : public platform::ViewController,
                       public platform::PickerViewDataSource,
                       public platform::PickerViewDelegate {
    Q_OBJECT
public:
    explicit ViewController(const QString& nibName);

    // Actions from the interface file; the sender is not consulted.
    void boost(platform::Control* sender);
    void reset(platform::Control* sender);
    void sliderChanged(platform::Control* sender);
    void showTips(platform::Control* sender);
    void loadTips();
    void reStateBatter();

    // Rebuilds the estimate lines for `percentage`; 0 means the real battery level, which then
    // also moves the slider and the label.
    void calculateDeviceStatusWith(std::int32_t percentage);
    QString getHourMinutesFromMins(float minutes) const;

    void batteryStateDidChange(const platform::Notification& notification);
    void batteryLevelDidChange(const platform::Notification& notification);

    // Picker data source and delegate.
    int numberOfComponentsInPickerView(platform::PickerView* pickerView) override;
    int pickerViewNumberOfRowsInComponent(platform::PickerView* pickerView, int component) override;
    QString pickerViewTitleForRow(platform::PickerView* pickerView, int row,
                                  int component) override;
    void pickerViewDidSelectRow(platform::PickerView* pickerView, int row, int component) override;

    // The drag across the percentage label.
    void touchesMoved(const platform::TouchSet& touches, const platform::Event* event) override;
    void touchesEnded(const platform::TouchSet& touches, const platform::Event* event) override;

    void viewDidLoad() override;
    void viewDidUnload() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void didReceiveMemoryWarning() override;
    bool shouldAutorotateToInterfaceOrientation(int orientation) override;

    // Read access for diagnostics and tests.
    const QStringList& deviceLines() const { return deviceDataArray; }
    std::int32_t lastDraggedPercentage() const { return customStatus; }
    platform::ImageView* batteryBar() const { return batteryImage; }
    platform::Label* percentageLabel() const { return batterLabel; }
    platform::PickerView* estimatesPicker() const { return picker; }
    platform::Slider* percentageSlider() const { return slider; }
    platform::Button* tipsButton() const { return inAppButton; }

protected:
    void connectOutlets(platform::InterfaceWiring& wiring) override;
    void connectActions(platform::InterfaceWiring& wiring) override;

private:
    void customPercentageDrag(const platform::TouchSet& touches, bool moveSlider);
    void showPercentage(std::int32_t percentage, bool moveSlider);
    void setBarWidth(float width);

    platform::ImageView* batteryImage = nullptr;
    platform::Label* batterLabel = nullptr;
    platform::PickerView* picker = nullptr;
    QStringList deviceDataArray;
    std::int32_t customStatus = 0;
    platform::Slider* slider = nullptr;
    platform::Button* inAppButton = nullptr;
};
