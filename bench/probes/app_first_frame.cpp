// The application, started as usual, quitting at its first painted frame.
#include <QApplication>
#include <memory>

#include "AppDelegate.h"
#include "FirstFrameExit.h"
#include "platform/Application.h"

int main(int argc, char* argv[]) {
    return platform::applicationMain(argc, argv, [] {
        qApp->installEventFilter(new FirstFrameExit(qApp));
        return std::make_unique<AppDelegate>();
    });
}
