#pragma once

#include <QPointer>

#include "platform/UrlLoading.h"
#include "platform/View.h"

namespace platform {

// A view that shows a web page in a real browser engine. The engine lives in a module loaded
// with the first web view; without it (or when the page is missing) the view stays empty.
class WebView : public View {
    Q_OBJECT
public:
    explicit WebView(const Rect& frame = {}, QWidget* parent = nullptr);
    ~WebView() override;

    void loadRequest(const UrlRequest& request);
    QUrl url() const { return url_; }
    bool isLoading() const { return loading_; }
    // The engine's own widget, null when the engine is not available.
    QWidget* pageWidget() const { return page_.data(); }

    // Whether the engine module loads on this machine (loads it when needed).
    static bool engineAvailable();

Q_SIGNALS:
    // The page has loaded (or failed to); the engine may paint it a few frames later.
    void loadFinished(bool ok);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<QWidget> page_;
    QUrl url_;
    bool loading_ = false;
};

// Prepares the process for web views. Call before the QApplication is made: the engine needs
// shared OpenGL contexts from the start, and a root process needs the engine's sandbox off.
void prepareForWebViews();

}  // namespace platform
