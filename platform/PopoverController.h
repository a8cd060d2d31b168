#pragma once

#include <QObject>
#include <QPointer>
#include <memory>

#include "platform/Geometry.h"

namespace platform {

class View;
class ViewController;
class PopoverPanel;

// The sides an arrow may point to; a popover with an up arrow sits below its anchor.
enum PopoverArrowDirection : unsigned {
    PopoverArrowDirectionUp = 1,
    PopoverArrowDirectionDown = 2,
    PopoverArrowDirectionLeft = 4,
    PopoverArrowDirectionRight = 8,
    PopoverArrowDirectionAny = 15,
    PopoverArrowDirectionUnknown = 0,
};

// A panel floating inside the window over everything else, holding one content controller, with
// an arrow that points at the rectangle it was presented from. A tap anywhere outside the panel
// closes it (the tap reaches nothing below), and so does Escape. Once closed the popover frees
// itself and its content.
//
// It lives inside the window rather than in a window of its own, so that it shows in the
// window's pictures and stays up when an alert opens.
class PopoverController : public QObject {
    Q_OBJECT
public:
    // The popover owns `content`. Until it is presented it belongs to its Qt parent.
    explicit PopoverController(std::unique_ptr<ViewController> content, QObject* parent = nullptr);
    ~PopoverController() override;

    ViewController* contentViewController() const { return content_.get(); }

    Size popoverContentSize() const { return contentSize_; }
    void setPopoverContentSize(Size size, bool animated);

    // Shows the popover with its arrow at `rect` (in `view`'s coordinates), on the first of the
    // allowed sides in `arrowDirections` where the content fits, kept inside the window.
    void presentPopoverFromRect(const Rect& rect, View* view, unsigned arrowDirections,
                                bool animated);
    void dismissPopoverAnimated(bool animated);

    bool isPopoverVisible() const;
    // The side the arrow points to while shown.
    PopoverArrowDirection popoverArrowDirection() const { return arrow_; }
    // The panel with its arrow and border, in window coordinates; its content view sits inside.
    View* panel() const;
    // The anchor rectangle in window coordinates.
    Rect anchorInWindow() const { return anchor_; }

    static constexpr float border = 8.0f;  // the frame around the content
    static constexpr float arrowLength = 13.0f;
    static constexpr float arrowBase = 26.0f;
    static constexpr float windowMargin = 10.0f;  // kept free around the panel

Q_SIGNALS:
    void popoverDidDismiss();

private:
    void layout();

    std::unique_ptr<ViewController> content_;
    Size contentSize_{320.0f, 480.0f};
    unsigned allowedArrows_ = PopoverArrowDirectionAny;
    PopoverArrowDirection arrow_ = PopoverArrowDirectionUnknown;
    Rect anchor_;
    QPointer<QWidget> overlay_;  // covers the window while shown; owned by the window
    PopoverPanel* panel_ = nullptr;
    bool dismissed_ = false;
};

}  // namespace platform
