#pragma once

#include <QRegion>
#include <QWidget>

namespace platform {

class Window;

// Where a window's views live while the window shows them at a scale other than 1: a top-level
// widget in points that is never put on screen. The window paints it through a transform and
// hands it the pointer input, mapped back to points, so that everything inside keeps working
// in points: layout, hit testing, touches and animations.
class WindowStage : public QWidget {
    Q_OBJECT
public:
    explicit WindowStage(Window* host);

    Window* host() const { return host_; }
    // Whether a paint of the stage's views now goes to the window (else it would only fill the
    // stage's own buffer, which nobody sees).
    bool isRenderingForHost() const { return rendering_; }

    // Draws `region` (in points) into `image` at `pixelsPerPoint`.
    void renderForHost(QImage& image, qreal pixelsPerPoint, const QRegion& region);

protected:
    bool event(QEvent* event) override;

private:
    void noteForeignWidgets();

    Window* host_;
    bool rendering_ = false;
};

}  // namespace platform
