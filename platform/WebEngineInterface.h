#pragma once

#include <QUrl>
#include <QtPlugin>
#include <functional>

class QWidget;

namespace platform {

// What the separately loaded browser-engine module offers the web view. The module is loaded
// with the first web view, so that an application that never shows a page never pays for the
// engine.
class WebEngineInterface {
public:
    virtual ~WebEngineInterface() = default;
    // A browser view inside `parent`, which owns it; deleting it frees its renderer.
    virtual QWidget* createView(QWidget* parent) = 0;
    // Loads `url`; `finished` is called on the main thread when the load ends (true on success).
    virtual void load(QWidget* view, const QUrl& url, std::function<void(bool ok)> finished) = 0;
};

}  // namespace platform

#define BATTERY_WEBENGINE_INTERFACE_IID "org.battery-estimator.WebEngineInterface/1.0"
Q_DECLARE_INTERFACE(platform::WebEngineInterface, BATTERY_WEBENGINE_INTERFACE_IID)
