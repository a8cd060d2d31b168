// The floor of the tips page: a bare QWebEngineView in a window of the phone's size, made and
// loaded with the same page at the first frame; deleted, and the same again. Prints both times.
#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QWebEngineView>
#include <cstdio>

#include "FirstFrameExit.h"
#include "PagePaintWatch.h"

namespace {

QWidget* window = nullptr;
PagePaintWatch* watch = nullptr;
QString pagePath;
double times[2] = {0, 0};

void open(int opening) {
    watch->start();
    auto* view = new QWebEngineView(window);
    view->setGeometry(0, 44, 320, 388);
    view->show();
    QObject::connect(view, &QWebEngineView::loadFinished, view, [view, opening] {
        watch->loadFinished(view, [view, opening](double ms) {
            times[opening] = ms;
            if (opening == 1) {
                std::printf("%.3f %.3f\n", times[0], times[1]);
                QCoreApplication::exit(0);
                return;
            }
            view->deleteLater();
            QTimer::singleShot(600, qApp, [] { open(1); });
        });
    });
    view->load(QUrl::fromLocalFile(pagePath));
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 2) {
        std::fputs("usage: bare_webview_paint PAGE.html\n", stderr);
        return 2;
    }
    pagePath = QString::fromLocal8Bit(argv[1]);
    QApplication app(argc, argv);
    QWidget top;
    window = &top;
    top.resize(320, 480);
    watch = new PagePaintWatch(&app);
    app.installEventFilter(new FirstFrameWatch([] { open(0); }, &app));
    top.show();
    const int status = QApplication::exec();
    delete watch;
    return status;
}
