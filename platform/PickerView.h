#pragma once

#include <QString>
#include <vector>

#include "platform/View.h"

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
// delegate; a drag or the mouse wheel spins it, and it settles on a row, which it reports.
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

    static constexpr float rowHeight = 32.0f;

    void touchesBegan(const TouchSet& touches, const Event* event) override;
    void touchesMoved(const TouchSet& touches, const Event* event) override;
    void touchesEnded(const TouchSet& touches, const Event* event) override;
    void touchesCancelled(const TouchSet& touches, const Event* event) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    struct Component {
        std::vector<QString> titles;
        float offset = 0.0f;  // scroll position in points; row r is centred at r * rowHeight
        int selected = 0;
    };
    int componentAt(float x) const;
    float maximumOffset(int component) const;
    void ensureLoaded();
    void settle(int component);
    void paintComponent(QPainter& painter, const Component& component, const QRectF& column) const;

    PickerViewDataSource* dataSource_ = nullptr;
    PickerViewDelegate* delegate_ = nullptr;
    std::vector<Component> components_;
    int draggedComponent_ = -1;
    float dragStartY_ = 0.0f;
    float dragStartOffset_ = 0.0f;
    int wheelRemainder_ = 0;  // wheel rotation (in eighths of a degree) short of a full step
    bool loaded_ = false;
};

}  // namespace platform
