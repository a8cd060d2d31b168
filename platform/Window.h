#pragma once

#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QTransform>
#include <memory>

#include "platform/View.h"
#include "platform/ViewController.h"  // QPointer<ViewController> needs the whole type

namespace platform {

class ViewController;
class WindowStage;

// The application's top-level window; its root view controller's view fills it.
//
// The window shows its screen (its frame, in points) at a scale: the whole screen grows or
// shrinks, nothing is laid out anew, and everything inside stays in points. A new window takes
// the initial scale (see setInitialScale); the user may resize it, and the screen then takes
// the largest scale that fits, centred, with its aspect ratio kept.
class Window : public View {
    Q_OBJECT
public:
    explicit Window(const Rect& frame);
    ~Window() override;

    ViewController* rootViewController() const { return root_; }
    void setRootViewController(ViewController* controller);
    void makeKeyAndVisible();

    Responder* nextResponder() const override { return nullptr; }

    // Window pixels (device-independent) per point.
    qreal scale() const { return scale_; }
    // Resizes the window to show the screen at `scale`.
    void setScale(qreal scale);
    // Maps points of the screen to the window's own pixels.
    QTransform screenTransform() const;

    // The scale of windows made from now on; 0 (fitScale) makes each new window as large as
    // fits the available area of the desktop's screen, but never above 1. The default is 1.
    static void setInitialScale(qreal scale);
    static constexpr qreal fitScale = 0.0;
    // The largest scale at which `screen` (in points) fits `available` (device-independent
    // pixels) with room for a title bar, at most 1.
    static qreal scaleToFit(Size screen, QSize available);

    // Called by the stage: part of the screen (in points) has changed.
    void stageNeedsDisplay(const QRegion& region);

Q_SIGNALS:
    void minimizedChanged(bool minimized);

protected:
    QWidget* subviewParent() override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyScale(qreal scale);
    void moveViews(QWidget* from, QWidget* to);
    bool forwardToStage(QEvent* event);
    QSize pixelSizeFor(qreal scale) const;
    void drawStageChanges();

    QPointer<ViewController> root_;
    qreal scale_ = 1.0;
    std::unique_ptr<WindowStage> stage_;  // only while the scale is not 1
    // The stage as drawn at the window's pixels, and the part of it (in points) drawn anew at
    // the next paint.
    QImage stageImage_;
    qreal stageImageRatio_ = 0.0;
    QRegion stageChanged_;
    bool settingScale_ = false;
};

}  // namespace platform
