// The application, started as usual, quitting at its first painted frame.
#include <QApplication>
#include <memory>

#include "AppDelegate.h"
#include "AppDescriptor.h"
#include "FirstFrameExit.h"
#include "platform/Application.h"

int main(int argc, char* argv[]) {
    platform::ApplicationDescriptor application = appDescriptor();
    application.makeDelegate = [] {
        qApp->installEventFilter(new FirstFrameExit(qApp));
        return std::make_unique<AppDelegate>();
    };
    return platform::applicationMain(argc, argv, application);
}
