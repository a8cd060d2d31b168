// The real binary, started as a user starts it, against a cross-promotion server on 127.0.0.1:
// what the server sees is what the application asked for.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "support/HttpTestServer.h"

using namespace test_support;

namespace {

// One active status and one offer. Its id has to come back as id=offer-7 in the impression
// request, which ties the second request to this reply.
constexpr const char* offersReply = R"({
  "status": [{"isActive": true}],
  "ads": [{"id": "offer-7", "urlScheme": "batteryestimatortest-none://", "title": "Another app",
           "text": "Try it@today", "appLink": "https://127.0.0.1:1/store"}]
})";

class EndToEndTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        // Replies are chosen by target: the offer list for ads.php, an empty JSON object for
        // everything else, so the impression request succeeds too. The handler is in place before
        // the application starts.
        server.setHandler([](const HttpRequestRecord& request) {
            if (request.target.contains("/ads.php")) return HttpTestServer::reply(200, offersReply);
            return HttpTestServer::reply(200, "{}");
        });
    }
    void TearDown() override {
        // The application keeps running after a passed test, so it is stopped here. Waiting for
        // its end keeps it from using the home directory or the server while they are being
        // destroyed.
        if (app.state() != QProcess::NotRunning) {
            app.kill();
            app.waitForFinished(5000);
        }
    }

    void start(const QStringList& extraArguments) {
        // Starts from the real environment and overrides single entries, so library paths survive
        // while data, configuration and home all point into the temporary directory.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // No battery service and no installed applications but the ones this test makes.
        environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"),
                           QStringLiteral("unix:path=/nonexistent/system_bus_socket"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_DATA_DIRS"), home.filePath(QStringLiteral("dirs")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                           home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("HOME"), home.path());
        app.setProcessEnvironment(environment);
        app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList arguments{QStringLiteral("--server-base"),
                              server.url(QStringLiteral("/applications/zuvAds"))};
        arguments += extraArguments;
        app.start(QStringLiteral(BATTERY_BINARY), arguments);
        // A failure here returns from start() alone; the test body goes on and then fails in its
        // own wait.
        ASSERT_TRUE(app.waitForStarted(10000));
    }

    std::vector<QByteArray> targets() const {
        std::vector<QByteArray> seen;
        for (const HttpRequestRecord& request : server.requests()) seen.push_back(request.target);
        return seen;
    }

    QTemporaryDir home;
    HttpTestServer server;
    QProcess app;
};

TEST_P(EndToEndTest, AsksForOffersAtLaunchAndReportsTheImpressionOfTheOneShown) {
    // The idiom decides one digit of the request: device=1 for pad, device=0 for phone.
    const bool pad = std::string_view(GetParam()) == "pad";
    start({QStringLiteral("--idiom"), QString::fromLatin1(GetParam())});
    const QByteArray offers =
        QByteArrayLiteral("/applications/zuvAds/ads.php?applicationId=318604927&device=") +
        (pad ? "1" : "0");
    const QByteArray impression =
        "/applications/zuvAds/view.php?applicationId=318604927&id=offer-7";
    // Waits for two requests or 20 seconds. Using >= keeps an extra request from turning the wait
    // into a timeout.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() >= 2; }, 20000))
        << "requests seen: " << server.requests().size();
    const std::vector<QByteArray> seen = targets();
    // The order matters: the impression can name an offer only after the list has arrived.
    EXPECT_EQ(seen[0], offers);
    EXPECT_EQ(seen[1], impression);
    for (const HttpRequestRecord& request : server.requests()) EXPECT_EQ(request.method, "GET");
    // Still running means that the launch neither crashed nor ended after its requests.
    EXPECT_EQ(app.state(), QProcess::Running);
}

INSTANTIATE_TEST_SUITE_P(BothIdioms, EndToEndTest, ::testing::Values("phone", "pad"));

}  // namespace
