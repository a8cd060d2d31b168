// A bare Qt Widgets window of the phone screen's size, quitting at its first painted frame.
#include <QApplication>
#include <QWidget>

#include "FirstFrameExit.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    app.installEventFilter(new FirstFrameExit(&app));
    QWidget window;
    window.resize(320, 480);
    window.show();
    return QApplication::exec();
}
