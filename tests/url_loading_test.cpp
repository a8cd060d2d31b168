/*
 * Runs UrlConnection requests against scripted HTTP servers and local files, and compares the
 * exact sequence of delegate events with the expected one. A test sets the server's handler,
 * starts a connection with the fixture's recorder as delegate, then spins the Qt event loop until
 * the log ends in a finish or a failure. The recorder writes into a separately owned EventLog, so
 * a test can let go of the receiver and still read what happened. Tests that run several requests
 * replace log and recorder together before the next one, because a recorder keeps the log it was
 * built with. Several tests also compare UrlConnection::liveCount() with a value taken before the
 * start, to show that connections are freed.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <vector>

#include "platform/Deferred.h"
#include "platform/UrlLoading.h"
#include "support/EndlessHttpServer.h"
#include "support/HttpTestServer.h"
#include "support/QtPrinters.h"

namespace {

using platform::UrlConnection;
using platform::UrlError;
using platform::UrlRequest;
using platform::UrlResponse;
using test_support::HttpScript;
using test_support::HttpStep;
using test_support::HttpTestServer;

// Writes each event into a log that outlives it, so the test can drop every reference it holds.
struct EventLog {
    std::vector<QByteArray> events;  // "response 200", "data", "finish", "failure <code>"
    std::vector<UrlResponse> responses;
    QByteArray body;
    // Counts the deliveries themselves, which events cannot show because it merges neighbouring
    // chunks into one entry.
    int chunks = 0;
    // Looks at the last entry alone, and is false for an empty log, so waiting on a fresh log does
    // not return at once. The "fail" prefix covers every "failure <code>" entry.
    bool ended() const {
        return !events.empty() && (events.back() == "finish" || events.back().startsWith("fail"));
    }
};

// Shares ownership of the log, while the log holds nothing that points back. A weak_ptr to the
// recorder therefore shows whether the connection still holds its receiver.
class Recorder : public platform::UrlConnectionDelegate {
public:
    explicit Recorder(std::shared_ptr<EventLog> log) : log_(std::move(log)) {}
    // Optional hook that lets a test act on the connection from inside a delivery, such as
    // cancelling it. It runs after the chunk is logged, so that chunk still counts.
    std::function<void(UrlConnection&)> onData;

    void connectionDidReceiveResponse(UrlConnection&, const UrlResponse& response) override {
        log_->events.push_back("response " + QByteArray::number(response.statusCode));
        log_->responses.push_back(response);
    }
    void connectionDidReceiveData(UrlConnection& connection, const QByteArray& chunk) override {
        // Merges a run of chunks into one entry, because the network decides how a body is split.
        // A response, three chunks and an end give "response 200", "data", "finish", with chunks
        // at 3.
        if (log_->events.empty() || log_->events.back() != "data") log_->events.push_back("data");
        log_->body += chunk;
        ++log_->chunks;
        if (onData) onData(connection);
    }
    void connectionDidFinishLoading(UrlConnection&) override { log_->events.push_back("finish"); }
    void connectionDidFailWithError(UrlConnection&, const UrlError& error) override {
        log_->events.push_back("failure " + QByteArray::number(error.code));
    }

private:
    std::shared_ptr<EventLog> log_;
};

// Must give the same text as the recorder's failure entry, since the tests compare whole entries.
QByteArray failure(UrlError::Code code) {
    return "failure " + QByteArray::number(code);
}

// GoogleTest builds a new fixture for each test, so server, log and recorder start out fresh every
// time.
class UrlLoading : public ::testing::Test {
protected:
    // Uses whatever recorder is current, so a replaced recorder must be in place before the call.
    // The timeout is in seconds, unlike the waits below. Callers may drop the result: the
    // connection stays alive until its end without it.
    std::shared_ptr<UrlConnection> start(const QString& url, double timeout = 10.0) {
        return UrlConnection::start(UrlRequest{QUrl(url), {}, timeout}, recorder);
    }
    // qWaitFor runs the event loop while it polls, and without that no event would be delivered.
    // Returns false if the log has not ended in time.
    bool waitForEnd(int milliseconds = 5000) {
        return QTest::qWaitFor([&] { return log->ended(); }, milliseconds);
    }
    // Events are delivered in the order they were queued: once a call queued now has run, every
    // event queued before it has been delivered or dropped.
    static void waitForPassesQueuedSoFar() {
        // ASSERT_TRUE needs a function that returns void, and a failure leaves this helper, not
        // the test that called it.
        bool ran = false;
        platform::performLater([&] { ran = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return ran; }, 1000));
    }

    HttpTestServer server;
    std::shared_ptr<EventLog> log = std::make_shared<EventLog>();
    // Built from log, so it has to be declared after it: members are initialised in order of
    // declaration.
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>(log);
};

TEST_F(UrlLoading, ReportsResponseDataAndEndOnLaterPasses) {
    const QByteArray body = R"({"status":[{"isActive":1}]})";
    server.setHandler([&](const auto&) { return HttpTestServer::reply(200, body); });
    // A baseline rather than zero, so the check below does not depend on what else is alive.
    const std::size_t before = UrlConnection::liveCount();
    auto connection = start(server.url("/ads.php?x=1"));
    EXPECT_TRUE(log->events.empty());  // nothing from within start()
    EXPECT_TRUE(connection->isRunning());
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(log->events, (std::vector<QByteArray>{"response 200", "data", "finish"}));
    EXPECT_EQ(log->body, body);
    EXPECT_EQ(log->responses[0].mimeType, "application/json");
    // The announced length must match the bytes of the body, 27 here.
    EXPECT_EQ(log->responses[0].expectedContentLength, body.size());
    EXPECT_FALSE(connection->isRunning());
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].method, "GET");
    EXPECT_EQ(server.requests()[0].target, "/ads.php?x=1");
    // The test's own reference has to go first, or the count would stay one above the baseline.
    connection.reset();
    EXPECT_EQ(UrlConnection::liveCount(), before);
}

TEST_F(UrlLoading, DeliversChunksInArrivalOrder) {
    QByteArray body;
    // Numbers from 0 to 399, each with a comma, make 20 + 270 + 1200 = 1490 bytes. As the text
    // keeps changing along its length, lost or swapped chunks would show in the comparison.
    for (int i = 0; i < 400; ++i) body += QByteArray::number(i) + ',';
    server.setHandler([&](const auto&) {
        return HttpTestServer::reply(200, body, "text/plain", /*chunks=*/20, /*pause=*/5);
    });
    start(server.url("/"));
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(log->events, (std::vector<QByteArray>{"response 200", "data", "finish"}));
    // Not compared with 20, because TCP may join several writes into one read.
    EXPECT_GT(log->chunks, 1);
    EXPECT_EQ(log->body, body);
}

// An HTTP error status is still a complete exchange: the delegate gets the status and the body,
// then a normal finish, not a failure.
TEST_F(UrlLoading, ErrorStatusIsAResponseWithBodyAndEnd) {
    for (int status : {404, 500, 503}) {
        // The log of the previous round has already ended, so keeping it would let waitForEnd()
        // return before the new request had done anything.
        log = std::make_shared<EventLog>();
        recorder = std::make_shared<Recorder>(log);
        server.setHandler([&](const auto&) { return HttpTestServer::reply(status, "oops"); });
        start(server.url("/"));
        ASSERT_TRUE(waitForEnd()) << status;
        EXPECT_EQ(log->events, (std::vector<QByteArray>{"response " + QByteArray::number(status),
                                                        "data", "finish"}));
        EXPECT_EQ(log->body, "oops");
    }
}

TEST_F(UrlLoading, FollowedRedirectGivesOneResponse) {
    server.setHandler([&](const test_support::HttpRequestRecord& request) {
        // Any target but /final gets the redirect. The 302 reply has a body of its own, the 5
        // bytes "moved", which must not reach the delegate.
        if (request.target == "/final") return HttpTestServer::reply(200, "[1]");
        const QByteArray location = "Location: " + server.url("/final").toUtf8() + "\r\n";
        return HttpScript{
            HttpStep::write(HttpTestServer::head(302, 5, "text/plain", location) + "moved"),
            HttpStep::close()};
    });
    start(server.url("/start"));
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(log->events, (std::vector<QByteArray>{"response 200", "data", "finish"}));
    EXPECT_EQ(log->body, "[1]");
    // The response carries the address reached in the end, not the one asked for.
    EXPECT_EQ(log->responses[0].url, QUrl(server.url("/final")));
    // One request for /start and one for /final: the redirect was really followed over the
    // network.
    EXPECT_EQ(server.requests().size(), 2u);
}

TEST_F(UrlLoading, FailuresAreReportedOnceOnALaterPass) {
    struct Case {
        QString url;
        UrlError::Code code;
    };
    // One refused connection and three URLs that fail before any network traffic: a space in the
    // host makes the first invalid, the second has no scheme, and the third is well formed but has
    // a scheme that is refused by default.
    const std::vector<Case> cases{
        {QStringLiteral("http://127.0.0.1:%1/").arg(HttpTestServer::closedPort()),
         UrlError::CannotConnectToHost},
        {QStringLiteral("http://exa mple.com/"), UrlError::BadUrl},
        {QStringLiteral("/relative/path"), UrlError::BadUrl},
        {QStringLiteral("file:///etc/passwd"), UrlError::UnsupportedUrl},
    };
    for (const Case& c : cases) {
        log = std::make_shared<EventLog>();
        recorder = std::make_shared<Recorder>(log);
        start(c.url);
        // Even an error that is known at once must wait for a later pass, so a caller is never
        // called back before start() has returned.
        EXPECT_TRUE(log->events.empty()) << c.url.toStdString();
        ASSERT_TRUE(waitForEnd()) << c.url.toStdString();
        // Comparing the whole list also proves that no response entry comes before the failure and
        // that it is reported once.
        EXPECT_EQ(log->events, (std::vector<QByteArray>{failure(c.code)})) << c.url.toStdString();
    }
}

TEST_F(UrlLoading, LocalFilesAreReadOnlyWhenTheRequestAllowsThem) {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("settings.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"a": 1})");
    // Closing writes out the buffered text, so that the connection finds the whole file.
    file.close();

    // allowsLocalFiles keeps its default here. The first half of the test relies on that default
    // being off.
    UrlRequest request{QUrl::fromLocalFile(path)};
    UrlConnection::start(request, recorder);
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(log->events, (std::vector<QByteArray>{failure(UrlError::UnsupportedUrl)}));

    log = std::make_shared<EventLog>();
    recorder = std::make_shared<Recorder>(log);
    request.allowsLocalFiles = true;
    UrlConnection::start(request, recorder);
    EXPECT_TRUE(log->events.empty());  // nothing from within start(), as over the network
    ASSERT_TRUE(waitForEnd());
    // A file has no HTTP status, so the response reports 0. The rest of the sequence is the same
    // as over the network.
    EXPECT_EQ(log->events, (std::vector<QByteArray>{"response 0", "data", "finish"}));
    EXPECT_EQ(log->body, R"({"a": 1})");

    // A path that does not exist and a directory, which exists but cannot be read as a file. Local
    // files stay allowed in this request, so the failures come from the reading.
    for (const QString& unreadable :
         {QDir(dir.path()).filePath(QStringLiteral("missing.json")), dir.path()}) {
        log = std::make_shared<EventLog>();
        recorder = std::make_shared<Recorder>(log);
        request.url = QUrl::fromLocalFile(unreadable);
        UrlConnection::start(request, recorder);
        ASSERT_TRUE(waitForEnd());
        ASSERT_FALSE(log->events.empty());
        // Only the prefix is compared, which leaves the exact error code open.
        EXPECT_TRUE(log->events.back().startsWith("failure")) << unreadable.toStdString();
        EXPECT_TRUE(log->body.isEmpty());
    }
}

TEST_F(UrlLoading, BrokenConnectionAfterPartOfTheBodyIsAFailure) {
    server.setHandler([&](const auto&) {
        // The header announces 100 bytes but 5 are sent, so the close leaves the body 95 bytes
        // short. The pause lets those 5 arrive as data before the connection breaks.
        return HttpScript{HttpStep::write(HttpTestServer::head(200, 100) + R"({"a":)"),
                          HttpStep::pause(30), HttpStep::close()};
    });
    start(server.url("/"));
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(log->events, (std::vector<QByteArray>{"response 200", "data",
                                                    failure(UrlError::NetworkConnectionLost)}));
    EXPECT_EQ(log->body, R"({"a":)");
}

TEST_F(UrlLoading, TimeOutCoversTheWholeRequest) {
    // A byte every 20 ms never leaves the connection idle, yet the request must end at 0.25 s.
    HttpScript drip{HttpStep::write(HttpTestServer::head(200, 100000))};
    // 200 steps of 20 ms drip for about 4 s, longer than the 3 s the test waits, so the server
    // closing its side cannot be what ends the request.
    for (int i = 0; i < 200; ++i) {
        drip.push_back(HttpStep::write("x"));
        drip.push_back(HttpStep::pause(20));
    }
    server.setHandler([&](const auto&) { return drip; });
    QElapsedTimer clock;
    // Started before the request, so the measured time cannot come out shorter than the time-out
    // itself.
    clock.start();
    start(server.url("/"), 0.25);
    ASSERT_TRUE(waitForEnd(3000));
    // One millisecond of slack, as elapsed() counts whole milliseconds.
    EXPECT_GE(clock.elapsed(), 249);
    EXPECT_EQ(log->events,
              (std::vector<QByteArray>{"response 200", "data", failure(UrlError::TimedOut)}));
}

TEST_F(UrlLoading, SilentServerTimesOut) {
    // An empty script sends nothing, not even a header, so the failure must come with no response
    // entry before it.
    server.setHandler([](const auto&) { return HttpScript{}; });
    start(server.url("/"), 0.1);
    ASSERT_TRUE(waitForEnd(3000));
    EXPECT_EQ(log->events, (std::vector<QByteArray>{failure(UrlError::TimedOut)}));
}

TEST_F(UrlLoading, CancelStopsEventsAndReleasesTheReceiver) {
    server.setHandler([&](const auto&) {
        return HttpScript{HttpStep::write(HttpTestServer::head(200, 10) + "12345"),
                          HttpStep::pause(200), HttpStep::write("67890"), HttpStep::close()};
    });
    std::weak_ptr<Recorder> receiver = recorder;
    auto connection = start(server.url("/"));
    // From here the connection is the only owner of the recorder, which makes the weak pointer a
    // test of what the connection holds.
    recorder.reset();
    // The first event arrives before or during the server's 200 ms pause, so the cancel falls in
    // the middle of the body.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !log->events.empty(); }, 5000));
    connection->cancel();
    EXPECT_FALSE(connection->isRunning());
    // Checked with no event loop pass in between: cancel() itself must release the receiver, not
    // some later clean-up.
    EXPECT_TRUE(receiver.expired());
    connection->cancel();  // again: nothing
    const std::size_t seen = log->events.size();
    waitForPassesQueuedSoFar();
    EXPECT_EQ(log->events.size(), seen);
    // Cancelling is not reported: the log gets neither a finish nor a failure.
    EXPECT_FALSE(log->ended());
}

TEST_F(UrlLoading, CancelFromTheReceiverDropsEventsAlreadyDue) {
    // The whole reply arrives at once, so its end is already queued when the data is handled.
    server.setHandler([&](const auto&) { return HttpTestServer::reply(200, "[1,2,3]"); });
    // Cancels from within the delivery. The recorder has logged the chunk by then, so the expected
    // list still holds "data" but no "finish".
    recorder->onData = [](UrlConnection& connection) { connection.cancel(); };
    auto connection = start(server.url("/"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return log->chunks > 0; }, 5000));
    // Gives the queued end a chance to be delivered. Without this pass the test would succeed even
    // if the event were merely late.
    waitForPassesQueuedSoFar();
    EXPECT_EQ(log->events, (std::vector<QByteArray>{"response 200", "data"}));
    EXPECT_EQ(log->chunks, 1);
}

TEST_F(UrlLoading, CancelAfterTheEndHasNoEffect) {
    server.setHandler([&](const auto&) { return HttpTestServer::reply(200, "[]"); });
    auto connection = start(server.url("/"));
    ASSERT_TRUE(waitForEnd());
    // An ended connection accepts cancel() quietly, so owners need not check isRunning() first.
    connection->cancel();
    EXPECT_EQ(log->events.back(), "finish");
}

TEST_F(UrlLoading, HoldsConnectionAndReceiverUntilTheEnd) {
    server.setHandler(
        [&](const auto&) { return HttpTestServer::reply(200, "[]", "text/plain", 2, 20); });
    const std::size_t before = UrlConnection::liveCount();
    std::weak_ptr<Recorder> receiver = recorder;
    // The returned shared_ptr is a temporary that dies with this statement, so from here the test
    // keeps nothing alive.
    std::weak_ptr<UrlConnection> connection = start(server.url("/"));
    recorder.reset();
    EXPECT_FALSE(connection.expired());
    EXPECT_FALSE(receiver.expired());
    ASSERT_TRUE(waitForEnd());
    // The log outlives the recorder, so it can still say that the request ended while both weak
    // pointers have already expired.
    EXPECT_TRUE(receiver.expired());
    EXPECT_TRUE(connection.expired());
    EXPECT_EQ(UrlConnection::liveCount(), before);
}

TEST_F(UrlLoading, SendAndForgetFreesEachRequest) {
    int seen = 0;
    server.setHandler([&](const test_support::HttpRequestRecord& request) {
        ++seen;
        // Odd values of i build targets such as "/view.php?id=1refuse", which get a connection
        // reset. Even ones such as "/view.php?id=0" get a reply, so both ways of ending must free
        // the connection.
        if (request.target.endsWith("refuse")) return HttpScript{HttpStep::reset()};
        return HttpTestServer::reply(200, "ignored");
    });
    const std::size_t before = UrlConnection::liveCount();
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(platform::sendAsynchronousGet(QUrl(
            server.url(QStringLiteral("/view.php?id=%1%2").arg(i).arg(i % 2 ? "refuse" : "")))));
    }
    // An invalid URL and an unsupported scheme are refused on the spot and create no connection,
    // so the count below rises by 10, not 12.
    EXPECT_FALSE(platform::sendAsynchronousGet(QUrl(QStringLiteral("http://exa mple.com/"))));
    EXPECT_FALSE(platform::sendAsynchronousGet(QUrl(QStringLiteral("mailto:a@b.c"))));
    // Read before the event loop runs again, so none of the ten can have ended yet.
    EXPECT_EQ(UrlConnection::liveCount(), before + 10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return UrlConnection::liveCount() == before; }, 5000));
    // A lower bound, because a request repeated after a reset would be counted twice.
    EXPECT_GE(seen, 10);
}

// A body bound: bodies up to it pass whole; past it, counted as the bytes arrive or announced in
// Content-Length, the request stops with one failure and delivers nothing beyond the bound.
TEST_F(UrlLoading, BodyBoundCutsOffLongerRepliesWithOneFailure) {
    struct Case {
        const char* name;
        HttpScript script;
        std::vector<QByteArray> events;
        QByteArray body;
    };
    // The two bodies lie on either side of the bound of 1000 set below: 1000 bytes must pass and
    // 1001 must not.
    const QByteArray exact(1000, 'x');
    const QByteArray longer(1001, 'x');
    // An announced length over the bound fails before the response is reported, so the log holds
    // the failure alone, even for status 500. With no length announced, the first 1000 bytes are
    // delivered and the extra "y" brings the failure. The pause keeps that byte out of the chunk
    // before it.
    const std::vector<Case> cases{
        {"exactly the bound",
         HttpTestServer::reply(200, exact, "text/plain", 4, 5),
         {"response 200", "data", "finish"},
         exact},
        {"one byte over, announced",
         HttpTestServer::reply(200, longer),
         {failure(UrlError::ResponseTooLarge)},
         {}},
        {"one byte over, unannounced",
         {HttpStep::write(HttpTestServer::head(200, -1) + exact), HttpStep::pause(30),
          HttpStep::write("y"), HttpStep::close()},
         {"response 200", "data", failure(UrlError::ResponseTooLarge)},
         exact},
        {"error status over the bound",
         HttpTestServer::reply(500, longer, "text/html"),
         {failure(UrlError::ResponseTooLarge)},
         {}},
    };
    for (const Case& c : cases) {
        log = std::make_shared<EventLog>();
        recorder = std::make_shared<Recorder>(log);
        server.setHandler([&](const auto&) { return c.script; });
        UrlRequest request{QUrl(server.url("/")), {}, 10.0};
        request.maximumBodyLength = 1000;
        UrlConnection::start(request, recorder);
        ASSERT_TRUE(waitForEnd()) << c.name;
        // Lets anything still queued arrive, so that a second failure or a late chunk would show
        // in the comparison.
        waitForPassesQueuedSoFar();
        EXPECT_EQ(log->events, c.events) << c.name;
        EXPECT_EQ(log->body, c.body) << c.name;
    }
}

TEST_F(UrlLoading, EndlessBodyPastTheBoundIsCancelled) {
    test_support::EndlessHttpServer endless(HttpTestServer::head(200, -1), "[");
    // The 30 s time-out is longer than the 20 s wait below, so within that wait only the bound can
    // end the request.
    UrlRequest request{QUrl(endless.url("/")), {}, 30.0};
    request.maximumBodyLength = 1024 * 1024;
    const std::size_t before = UrlConnection::liveCount();
    UrlConnection::start(request, recorder);
    ASSERT_TRUE(waitForEnd(20000));
    EXPECT_EQ(log->events, (std::vector<QByteArray>{"response 200", "data",
                                                    failure(UrlError::ResponseTooLarge)}));
    EXPECT_LE(log->body.size(), request.maximumBodyLength);
    // The connection is closed from our side, and the server stops soon after the bound.
    ASSERT_TRUE(QTest::qWaitFor([&] { return endless.connectionsClosedByPeer() == 1; }, 5000));
    // The server may send more than the 1 MiB bound, as socket buffers fill before the close
    // reaches it. 16 MiB leaves room for that and still shows that it stopped.
    EXPECT_LT(endless.bodyBytesSent(), 16 * request.maximumBodyLength);
    waitForPassesQueuedSoFar();
    EXPECT_EQ(log->events.size(), 3u);
    EXPECT_EQ(UrlConnection::liveCount(), before);
}

TEST_F(UrlLoading, AnnouncedHugeBodyFailsAtTheResponse) {
    // 2 << 30 is 2147483648, one more than a 32-bit int can hold, hence the qint64. The size in
    // the header alone must be enough to refuse the reply.
    test_support::EndlessHttpServer endless(HttpTestServer::head(200, qint64{2} << 30), "[");
    UrlRequest request{QUrl(endless.url("/")), {}, 30.0};
    request.maximumBodyLength = 1024 * 1024;
    UrlConnection::start(request, recorder);
    ASSERT_TRUE(waitForEnd(20000));
    EXPECT_EQ(log->events, (std::vector<QByteArray>{failure(UrlError::ResponseTooLarge)}));
    EXPECT_TRUE(log->body.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return endless.connectionsClosedByPeer() == 1; }, 5000));
    // The server begins to send regardless, so the amount is limited rather than zero.
    EXPECT_LT(endless.bodyBytesSent(), 16 * request.maximumBodyLength);
}

}  // namespace
