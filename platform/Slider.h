#pragma once

#include <map>

#include "platform/Control.h"
#include "platform/Image.h"

namespace platform {

// A horizontal slider with a single-precision value kept within [minimumValue, maximumValue].
// setValue() sends nothing; only the user's moves send ValueChanged (continuously while the thumb
// moves, when `continuous` is set; else once on release).
class Slider : public Control {
    Q_OBJECT
    Q_PROPERTY(float value READ value WRITE setValue)
    Q_PROPERTY(float minimumValue READ minimumValue WRITE setMinimumValue)
    Q_PROPERTY(float maximumValue READ maximumValue WRITE setMaximumValue)
    Q_PROPERTY(bool continuous READ isContinuous WRITE setContinuous)

public:
    explicit Slider(const Rect& frame = {}, QWidget* parent = nullptr);

    float value() const { return value_; }
    void setValue(float value);
    float minimumValue() const { return minimum_; }
    void setMinimumValue(float minimum);
    float maximumValue() const { return maximum_; }
    void setMaximumValue(float maximum);
    bool isContinuous() const { return continuous_; }
    void setContinuous(bool continuous) { continuous_ = continuous; }

    void setMinimumTrackImage(const Image& image, ControlState state);
    void setMaximumTrackImage(const Image& image, ControlState state);
    void setThumbImage(const Image& image, ControlState state);
    Image minimumTrackImage(ControlState state) const;
    Image maximumTrackImage(ControlState state) const;
    Image thumbImage(ControlState state) const;

    // Where the thumb's centre is drawn for a value, in this view's coordinates.
    float thumbCentreForValue(float value) const;

    void touchesBegan(const TouchSet& touches, const Event* event) override;
    void touchesMoved(const TouchSet& touches, const Event* event) override;
    void touchesEnded(const TouchSet& touches, const Event* event) override;
    void touchesCancelled(const TouchSet& touches, const Event* event) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    float valueForLocation(float x) const;
    void trackTo(float x);
    QSizeF thumbSize() const;

    float value_ = 0.0f;
    float minimum_ = 0.0f;
    float maximum_ = 1.0f;
    bool continuous_ = true;
    bool tracking_ = false;
    float valueAtPress_ = 0.0f;
    std::map<ControlState, Image> minimumTrack_;
    std::map<ControlState, Image> maximumTrack_;
    std::map<ControlState, Image> thumb_;
};

}  // namespace platform
