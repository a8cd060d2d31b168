#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

#include "platform/Color.h"
#include "platform/Geometry.h"
#include "platform/Responder.h"

namespace platform {

class ViewController;

// Autoresizing: how a view follows a change of its superview's size.
enum AutoresizingMask : unsigned {
    AutoresizingNone = 0,
    AutoresizingFlexibleLeftMargin = 1,
    AutoresizingFlexibleWidth = 2,
    AutoresizingFlexibleRightMargin = 4,
    AutoresizingFlexibleTopMargin = 8,
    AutoresizingFlexibleHeight = 16,
    AutoresizingFlexibleBottomMargin = 32,
};

// A rectangle on screen with a float frame in points, subviews and touch handling.
//
// frame() is the model: it changes at once, also inside an animation block. What is drawn (the
// widget's geometry, presentationFrame()) follows it, over the duration when animated.
//
// Touches: a press starts a touch on the deepest view under it that takes touches (visible,
// userInteractionEnabled). Began/moved/ended/cancelled go to that view and, unhandled, travel the
// responder chain: view, superview, ..., the view controller whose view it is, and onward.
class View : public QWidget, public Responder {
    Q_OBJECT
    Q_PROPERTY(
        bool userInteractionEnabled READ userInteractionEnabled WRITE setUserInteractionEnabled)
    Q_PROPERTY(QColor backgroundColor READ backgroundQColor WRITE setBackgroundQColor)
    Q_PROPERTY(unsigned autoresizingMask READ autoresizingMask WRITE setAutoresizingMask)

public:
    explicit View(const Rect& frame = {}, QWidget* parent = nullptr);
    ~View() override;

    Rect frame() const { return frame_; }
    void setFrame(const Rect& frame);
    Rect bounds() const { return {0.0f, 0.0f, frame_.width, frame_.height}; }
    // The frame that is drawn now; differs from frame() while an animation runs.
    Rect presentationFrame() const { return presentation_; }

    View* superview() const;
    std::vector<View*> subviews() const;
    void addSubview(View* view);  // the superview takes ownership through Qt's parent
    void removeFromSuperview();

    bool userInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled);

    const Color& backgroundColor() const { return background_; }
    void setBackgroundColor(const Color& color);

    unsigned autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }

    // The deepest visible view that takes touches at `point` (in this view's coordinates).
    View* hitTest(Point point);
    Point convertPointToView(Point point, const View* target) const;
    // This view's top left corner in the coordinates of its window (the top-level widget).
    Point originInWindow() const;

    // The controller whose view this is (set by the controller), for the responder chain.
    ViewController* viewController() const { return viewController_; }
    void setViewController(ViewController* controller) { viewController_ = controller; }
    Responder* nextResponder() const override;

    // Named animations. Frame changes between begin and commit animate together.
    static void beginAnimations(const QString& animationId, void* context);
    static void setAnimationDuration(double seconds);
    // Called once the open block's animations have all ended (see Animator::setCompletion).
    static void setAnimationCompletion(std::function<void()> completion);
    static void commitAnimations();

    // Used by the animator: moves what is drawn without touching the model.
    void setPresentationFrame(const Rect& frame);
    // Takes the model frame from the widget geometry (used after loading an interface file).
    void syncFrameFromGeometry();

protected:
    // The widget that holds this view's subviews: the view itself, unless it shows them
    // elsewhere (a window at a scale holds them in its stage).
    virtual QWidget* subviewParent() { return this; }

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    QColor backgroundQColor() const { return background_.color(); }
    void setBackgroundQColor(const QColor& color) { setBackgroundColor(Color(color)); }
    void layoutSubviewsForNewSize(Size oldSize);
    // Tells Qt whether this view covers every pixel it owns, so that what lies beneath it is
    // not painted first. Only at one point per pixel: on a scaled window's stage the edges of a
    // view fall between pixels, where whatever is beneath still shows.
    void updateOpaqueHint();
    void updateOpaqueHints();  // this view's and its subviews'
    bool coversItsPixels() const;
    void endActiveTouch(TouchPhase phase, QPointF windowPosition);

    TouchPtr activeTouch_;  // the touch that began on this view and is still down

    Rect frame_;
    Rect presentation_;
    Color background_;
    bool userInteractionEnabled_ = true;
    unsigned autoresizingMask_ = AutoresizingNone;
    ViewController* viewController_ = nullptr;
};

}  // namespace platform
