#include "platform/WebView.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QResizeEvent>

#include "platform/Log.h"
#include "platform/PlatformModule.h"
#include "platform/WebEngineInterface.h"

namespace platform {

namespace {

// Loaded once, on first use; null when the module is missing or does not load.
WebEngineInterface* engine() {
    static WebEngineInterface* loaded = []() -> WebEngineInterface* {
        if (QCoreApplication::instance() != nullptr &&
            !QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts)) {
            // The engine would crash on its first view: leave pages empty instead.
            log(QStringLiteral("Web view: the process was not prepared for web views"));
            return nullptr;
        }
        return qobject_cast<WebEngineInterface*>(
            loadPlatformModule(QStringLiteral(PLATFORM_WEBENGINE_MODULE_FILE),
                               QStringLiteral("Web view: browser engine")));
    }();
    return loaded;
}

}  // namespace

WebView::WebView(const Rect& frame, QWidget* parent) : View(frame, parent) {
    setBackgroundColor(Color(Qt::white));
    if (WebEngineInterface* e = engine()) {
        page_ = e->createView(this);
        page_->setGeometry(rect());
        page_->show();
    }
}

WebView::~WebView() {
    delete page_.data();  // the engine's page and its renderer go with it
}

bool WebView::engineAvailable() {
    return engine() != nullptr;
}

void WebView::loadRequest(const UrlRequest& request) {
    url_ = request.url;
    WebEngineInterface* e = engine();
    if (e == nullptr || page_.isNull() || url_.isEmpty()) return;  // an empty view, as it is
    loading_ = true;
    const QPointer<WebView> self(this);
    e->load(page_.data(), url_, [self](bool ok) {
        if (self.isNull()) return;
        self->loading_ = false;
        Q_EMIT self->loadFinished(ok);
    });
}

void WebView::resizeEvent(QResizeEvent* event) {
    View::resizeEvent(event);
    if (!page_.isNull()) page_->setGeometry(rect());
}

void prepareForWebViews() {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The shared contexts would make the X11 platform start OpenGL with the first window; the
    // engine draws in software here, so skip that (both are needed: one alone crashes).
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION") &&
        !qEnvironmentVariableIsSet("QT_QUICK_BACKEND")) {
        qputenv("QT_XCB_GL_INTEGRATION", "none");
        qputenv("QT_QUICK_BACKEND", "software");
    }
    // The engine refuses to run as root with its sandbox on; a normal user keeps it.
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

}  // namespace platform
