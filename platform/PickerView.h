#pragma once

#include <QString>
#include <QTextLayout>
#include <memory>
#include <optional>
#include <vector>

#include "platform/View.h"
#include "platform/WheelGlide.h"

class QPainter;

namespace platform {

class PickerView;

class PickerViewDataSource {
public:
    virtual ~PickerViewDataSource() = default;
    virtual int numberOfComponentsInPickerView(PickerView* pickerView) = 0;
    virtual int pickerViewNumberOfRowsInComponent(PickerView* pickerView, int component) = 0;
};

class PickerViewDelegate {
public:
    virtual ~PickerViewDelegate() = default;
    virtual QString pickerViewTitleForRow(PickerView* pickerView, int row, int component) = 0;
    virtual void pickerViewDidSelectRow(PickerView* pickerView, int row, int component) = 0;
};

// A spinning wheel of rows per component. Rows and titles come from the data source and the
// delegate. A drag spins it and a flick lets it coast and slow down; a click on a row, or a
// notch of the mouse wheel, turns that row into the band. Every motion ends with an animated
// settle on a row, which it reports once. The motion runs on the view animations' clock.
class PickerView : public View {
    Q_OBJECT
public:
    explicit PickerView(const Rect& frame = {}, QWidget* parent = nullptr);

    // Held without ownership; the picker asks them when it is first shown or reloaded.
    void setDataSource(PickerViewDataSource* dataSource);
    PickerViewDataSource* dataSource() const { return dataSource_; }
    void setDelegate(PickerViewDelegate* delegate);
    PickerViewDelegate* delegate() const { return delegate_; }

    // Asks the data source and the delegate again for everything and redraws.
    void reloadAllComponents();

    int numberOfComponents() const { return static_cast<int>(components_.size()); }
    int numberOfRowsInComponent(int component) const;
    QString titleForRow(int row, int component) const;  // as last loaded
    int selectedRowInComponent(int component) const;
    void selectRow(int row, int component, bool animated);
    // Where the wheel is drawn now, in points: row r sits in the band at r * rowHeight.
    float scrollOffset(int component) const;

    static constexpr float rowHeight = 32.0f;

    void touchesBegan(const TouchSet& touches, const Event* event) override;
    void touchesMoved(const TouchSet& touches, const Event* event) override;
    void touchesEnded(const TouchSet& touches, const Event* event) override;
    void touchesCancelled(const TouchSet& touches, const Event* event) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Row {
        QString title;
        // The title elided to the column and laid out once, until the title, the font or the
        // size changes.
        struct Text {
            QTextLayout layout;
            QPointF origin;  // where it goes to sit centred in the row
        };
        mutable std::unique_ptr<Text> text;
    };
    struct Component {
        std::vector<Row> rows;
        float offset = 0.0f;  // scroll position in points; row r is centred at r * rowHeight
        int selected = 0;
        std::optional<WheelGlide> glide;  // set while it coasts or settles
        bool reportGlide = false;         // whether the row it lands on is reported
    };
    // Where a row is drawn in its column: its centre's height, its vertical scale, its opacity.
    struct RowPlacement {
        qreal centreY = 0.0;
        qreal scale = 0.0;
        qreal opacity = 0.0;
        bool visible = false;
    };
    int componentAt(float x) const;
    QRectF columnRect(int component) const;
    float maximumOffset(int component) const;
    int nearestRow(int component, float offset) const;
    int rowAtHeight(int component, float y) const;
    void ensureLoaded();
    void glideTo(int component, WheelGlide glide, bool report);
    void settleNearest(int component);
    // Glides to `row` (or, already there, lands at once and reports it).
    void settleOnRow(int component, int row);
    void release(float velocity);
    bool stepGlides(double now);
    void finishGlide(int component);
    void updateRow(int component, int row);
    RowPlacement placement(const Component& component, int row, const QRectF& column) const;
    const Row::Text& rowText(const Row& row, qreal width, const QFont& font) const;
    void forgetRowTexts();
    void paintComponent(QPainter& painter, const Component& component, const QRectF& column) const;

    PickerViewDataSource* dataSource_ = nullptr;
    PickerViewDelegate* delegate_ = nullptr;
    std::vector<Component> components_;
    int draggedComponent_ = -1;
    float dragStartY_ = 0.0f;
    float dragStartOffset_ = 0.0f;
    bool dragMoved_ = false;    // moved far enough to be a drag rather than a click
    bool caughtGlide_ = false;  // the press stopped a moving wheel
    DragVelocity velocity_;
    int wheelRemainder_ = 0;  // wheel rotation (in eighths of a degree) short of a full step
    bool loaded_ = false;
    bool painting_ = false;
};

}  // namespace platform
