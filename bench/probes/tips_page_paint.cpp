// The application, started as usual: at its first frame a real click on the tips button, then
// the time until the tips page is painted; Done, and the same again. Prints both times in ms.
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "AppDelegate.h"
#include "AppDescriptor.h"
#include "FirstFrameExit.h"
#include "PagePaintWatch.h"
#include "ThemeSelect.h"
#include "ViewController.h"
#include "platform/Application.h"
#include "platform/Button.h"
#include "platform/NavigationController.h"
#include "platform/WebView.h"
#include "platform/Window.h"

namespace {

AppDelegate* app = nullptr;
PagePaintWatch* watch = nullptr;
double times[2] = {0, 0};

void open(int opening);

void clickTips() {
    platform::Button* button = app->viewController()->tipsButton();
    const QPoint centre = button->mapTo(app->window(), button->rect().center());
    watch->start();
    QTest::mouseClick(app->window()->windowHandle(), Qt::LeftButton, {}, centre);
}

platform::WebView* shownPage() {
    for (platform::WebView* page : app->window()->findChildren<platform::WebView*>())
        if (page->isVisible()) return page;
    return nullptr;
}

void open(int opening) {
    clickTips();
    platform::WebView* page = shownPage();
    if (page == nullptr) {
        std::fputs("the tips screen did not open\n", stderr);
        QCoreApplication::exit(1);
        return;
    }
    QObject::connect(page, &platform::WebView::loadFinished, page, [page, opening] {
        watch->loadFinished(page->pageWidget(), [opening](double ms) {
            times[opening] = ms;
            if (opening == 1) {
                std::printf("%.3f %.3f\n", times[0], times[1]);
                QCoreApplication::exit(0);
                return;
            }
            // Done, then the second opening once the screen has slid out.
            auto* modal = app->navController()->modalViewController();
            auto* navigation = qobject_cast<platform::NavigationController*>(modal);
            if (auto* tips = navigation
                                 ? qobject_cast<ThemeSelect*>(navigation->topViewController())
                                 : nullptr)
                tips->done();
            QTimer::singleShot(600, qApp, [] { open(1); });
        });
    });
}

}  // namespace

int main(int argc, char* argv[]) {
    platform::ApplicationDescriptor application = appDescriptor();
    application.makeDelegate = [] {
        // The first opening starts at the first frame.
        qApp->installEventFilter(new FirstFrameWatch([] { open(0); }, qApp));
        watch = new PagePaintWatch(qApp);
        auto delegate = std::make_unique<AppDelegate>();
        app = delegate.get();
        return delegate;
    };
    return platform::applicationMain(argc, argv, application);
}
