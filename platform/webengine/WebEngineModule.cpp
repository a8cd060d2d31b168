// The browser engine, as a module that the web view loads on first use.
#include <QObject>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "platform/WebEngineInterface.h"

namespace {

class WebEngineModule : public QObject, public platform::WebEngineInterface {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID BATTERY_WEBENGINE_INTERFACE_IID)
    Q_INTERFACES(platform::WebEngineInterface)

public:
    QWidget* createView(QWidget* parent) override {
        auto* view = new QWebEngineView(parent);
        // A page that cannot be loaded leaves the view empty, without the engine's error page.
        view->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
        view->setContextMenuPolicy(Qt::NoContextMenu);
        return view;
    }

    void load(QWidget* widget, const QUrl& url, std::function<void(bool)> finished) override {
        auto* view = qobject_cast<QWebEngineView*>(widget);
        if (view == nullptr) return;
        // One report per load: a new load replaces the previous one's.
        QObject::disconnect(view, &QWebEngineView::loadFinished, nullptr, nullptr);
        QObject::connect(view, &QWebEngineView::loadFinished, view,
                         [finished = std::move(finished)](bool ok) {
                             if (finished) finished(ok);
                         });
        view->load(url);
    }
};

}  // namespace

#include "WebEngineModule.moc"
