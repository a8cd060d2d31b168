#include <gtest/gtest.h>

#include <QApplication>

#include "AppDescriptor.h"
#include "AppSettings.h"
#include "platform/Bundle.h"
#include "platform/WebView.h"
#include "support/HttpTestServer.h"

// Every test program runs inside one QApplication on Qt's offscreen platform, as this
// application and with the build tree's resource bundle as its main bundle.
int main(int argc, char** argv) {
    using test_support::HttpTestServer;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Tests never reach the machine's own system bus; the battery tests start a private one.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/system_bus_socket");
    ::testing::InitGoogleTest(&argc, argv);
    platform::prepareForWebViews();
    QApplication app(argc, argv);
    platform::adoptIdentity(appDescriptor());
    platform::Bundle::mainBundle().setResourcePath(QStringLiteral(TEST_BUNDLE_DIR));
    // A launch asks for cross-promotion offers; unless a test serves them, nobody answers.
    AppSettings::current().serverBase =
        QStringLiteral("http://127.0.0.1:%1/applications/zuvAds").arg(HttpTestServer::closedPort());
    return RUN_ALL_TESTS();
}
