/*
 * Runs AsyncAdData requests against scripted HTTP servers and checks what reaches the callback,
 * how often, and who keeps whom alive meanwhile. A fixture test scripts the server's answer,
 * starts a request, and runs the Qt event loop until the target has recorded a reply. The target
 * holds the request and the request holds the target, a cycle that ends when the callback drops
 * the target's hold. Two tests stand outside the fixture: one checks the escaping of URL text, the
 * other feeds the connection callbacks by hand.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <memory>
#include <optional>
#include <vector>

#include "Common/AdsView.h"
#include "support/EndlessHttpServer.h"
#include "support/HttpTestServer.h"
#include "support/QtPrinters.h"

namespace {

using test_support::HttpScript;
using test_support::HttpStep;
using test_support::HttpTestServer;

// The target of a request: records each reply, and can drop its hold on the request inside the
// callback as the cross-promotion pop-up does.
class Target {
public:
    // An empty value records that the callback got a null pointer. The request is kept as a bare
    // address for comparison only, since the object is usually gone by the time a test looks.
    struct Reply {
        std::optional<nlohmann::json> value;
        AsyncAdData* request = nullptr;
    };

    void jsonDataReturn(const nlohmann::json* value, const std::shared_ptr<AsyncAdData>& request) {
        replies.push_back({value ? std::optional(*value) : std::nullopt, request.get()});
        if (insideCallback) insideCallback(*request);
        // Breaks the cycle between target and request. It comes last so that insideCallback still
        // finds the hold in place.
        held.reset();
    }

    std::vector<Reply> replies;
    // Owning. Between request() and the reply this is the hold that the tests count on to keep the
    // request alive.
    std::shared_ptr<AsyncAdData> held;
    std::function<void(AsyncAdData&)> insideCallback;
};

class AsyncAdDataTest : public ::testing::Test {
protected:
    // Starts a request for `path` as its one user does: create, then target and callback.
    std::weak_ptr<AsyncAdData> request(const QString& url) {
        // Stored before the callback is set, because the function hands back only a weak pointer
        // and no local would own the request.
        target->held = AsyncAdData::initWithUrl(url);
        target->held->initWithCallBack(target, &Target::jsonDataReturn);
        return target->held;
    }
    // Returns at the first reply, or false after 5 seconds. It says nothing about a second reply,
    // so tests also check the count or that the request has expired.
    bool waitForReply() {
        return QTest::qWaitFor([&] { return !target->replies.empty(); }, 5000);
    }

    // Declared before the target so that it is destroyed after it.
    HttpTestServer server;
    std::shared_ptr<Target> target = std::make_shared<Target>();
};

// The name becomes the test's suffix, so it must be unique and made of letters, digits or
// underscores. An empty `expected` means that the callback must get null.
struct ReplyCase {
    const char* name;
    HttpScript script;
    std::optional<nlohmann::json> expected;
};

class AsyncAdDataReply : public AsyncAdDataTest, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(AsyncAdDataReply, CallsBackOnceWithTheValueOrNone) {
    server.setHandler([&](const auto&) { return GetParam().script; });
    const std::weak_ptr<AsyncAdData> weak = request(server.url("/ads.php"));
    // Only the address is kept. The locked pointer dies with this statement, otherwise the request
    // could not expire below.
    AsyncAdData* const address = weak.lock().get();
    ASSERT_TRUE(waitForReply());
    // Gone once the reply is handled, so no second callback can follow.
    EXPECT_TRUE(weak.expired());
    ASSERT_EQ(target->replies.size(), 1u);
    EXPECT_EQ(target->replies[0].value, GetParam().expected);
    EXPECT_EQ(target->replies[0].request, address);
}

// Announces 1000 body bytes but sends only `part`, so the reset cuts the transfer short. With
// objectText, 39 of the 1000 bytes arrive.
HttpScript partThenBreak(const QByteArray& part) {
    return {HttpStep::write(HttpTestServer::head(200, 1000) + part), HttpStep::pause(30),
            HttpStep::reset()};
}

// The same text as objectText, parsed. Change both together: the cases send the one and expect the
// other.
const auto object = nlohmann::json::parse(R"({"status":[{"isActive":true}],"ads":[]})");
const QByteArray objectText = R"({"status":[{"isActive":true}],"ads":[]})";

// Only an object or an array counts as a value, and the HTTP status plays no part. Malformed UTF-8
// gives none, including the overlong C0 AF form of "/". After a broken transfer the bytes that did
// arrive decide: a complete document is still a value, a torn one is not.
INSTANTIATE_TEST_SUITE_P(
    AsyncAdData, AsyncAdDataReply,
    ::testing::Values(
        ReplyCase{"Object", HttpTestServer::reply(200, objectText), object},
        ReplyCase{"Array", HttpTestServer::reply(200, "[1,\"a\"]"), nlohmann::json{1, "a"}},
        ReplyCase{"BareString", HttpTestServer::reply(200, "\"text\""), std::nullopt},
        ReplyCase{"BareNumber", HttpTestServer::reply(200, "42"), std::nullopt},
        ReplyCase{"EmptyBody", HttpTestServer::reply(200, ""), std::nullopt},
        ReplyCase{"ManyChunks", HttpTestServer::reply(200, objectText, "application/json", 12, 3),
                  object},
        ReplyCase{"InvalidUtf8", HttpTestServer::reply(200, "{\"a\":\"\xFF\"}"), std::nullopt},
        ReplyCase{"OverlongUtf8", HttpTestServer::reply(200, "{\"a\":\"\xC0\xAF\"}"), std::nullopt},
        ReplyCase{
            "HtmlErrorPage",
            HttpTestServer::reply(500, "<html><body>Internal error</body></html>", "text/html"),
            std::nullopt},
        ReplyCase{"JsonWithErrorStatus", HttpTestServer::reply(500, objectText), object},
        ReplyCase{"BreakAfterCompleteValue", partThenBreak(objectText), object},
        ReplyCase{"BreakInsideValue", partThenBreak(R"({"status":[{"isA)"), std::nullopt},
        ReplyCase{"BreakBeforeResponse", HttpScript{HttpStep::reset()}, std::nullopt}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// The failure has to come from the event loop. If it were reported during initWithUrl, no target
// would be set to receive it.
TEST_F(AsyncAdDataTest, UnreachableServerFailsOnALaterPass) {
    const auto weak =
        request(QStringLiteral("http://127.0.0.1:%1/ads.php").arg(HttpTestServer::closedPort()));
    // initWithUrl has returned and the target is set, yet nothing has come.
    EXPECT_TRUE(target->replies.empty());
    EXPECT_FALSE(weak.lock()->recieveData().has_value());
    ASSERT_TRUE(waitForReply());
    ASSERT_EQ(target->replies.size(), 1u);
    EXPECT_FALSE(target->replies[0].value.has_value());
    EXPECT_TRUE(weak.expired());
}

// The bracket of the IPv6 host is never closed, so this is no valid URL. The error still has to go
// through the callback, or target and request would hold each other for good.
TEST_F(AsyncAdDataTest, InvalidUrlStillCallsBackOnce) {
    const auto weak = request(QStringLiteral("http://[::1/ads.php"));
    ASSERT_TRUE(waitForReply());
    EXPECT_TRUE(weak.expired());
    ASSERT_EQ(target->replies.size(), 1u);
    EXPECT_FALSE(target->replies[0].value.has_value());
}

TEST_F(AsyncAdDataTest, AsksForTwentySecondsAndTheProtocolCachePolicy) {
    server.setHandler([](const auto&) { return HttpTestServer::reply(200, "[]"); });
    request(server.url("/ads.php?applicationId=318604927&device=0"));
    // Read before the event loop runs. Handling the reply clears target->held, and this reference
    // must not be used after that.
    const platform::UrlRequest& sent = target->held->connection()->originalRequest();
    EXPECT_EQ(sent.timeoutInterval, 20.0);
    EXPECT_EQ(sent.cachePolicy, platform::UrlCachePolicy::UseProtocolCachePolicy);
    EXPECT_EQ(sent.url, QUrl(server.url("/ads.php?applicationId=318604927&device=0")));
    // Lets the callback break the cycle, so that neither object leaks.
    ASSERT_TRUE(waitForReply());
}

TEST_F(AsyncAdDataTest, SpaceIsEscapedAndSeparatorsKept) {
    server.setHandler([](const auto&) { return HttpTestServer::reply(200, "[]"); });
    request(server.url("/ads.php?name=a b&device=0"));
    ASSERT_TRUE(waitForReply());
    ASSERT_EQ(server.requests().size(), 1u);
    // Looks at what the server received: the space was escaped exactly once (not %2520), and & and
    // = still separate the parameters.
    EXPECT_EQ(server.requests()[0].target, "/ads.php?name=a%20b&device=0");
}

TEST(AsyncAdDataEscaping, EscapesOnlyWhatMayNotStandInAUrl) {
    struct Case {
        QString text;
        QByteArray escaped;
    };
    // Existing escapes stay as they are, lower-case digits included. A % without two hex digits
    // after it becomes %25: in "100% %zz %4" that is all three, the last because only one digit
    // follows. Other text is escaped byte by byte in UTF-8, so é gives %C3%A9.
    const std::vector<Case> cases{
        {"http://h:80/a/b.php?x=1&y=2#f", "http://h:80/a/b.php?x=1&y=2#f"},
        {":/?#[]@!$&'()*+,;=-._~", ":/?#[]@!$&'()*+,;=-._~"},
        {"a b\t\"<>\\^`{|}", "a%20b%09%22%3C%3E%5C%5E%60%7B%7C%7D"},
        {"%41%2f", "%41%2f"},
        {"100% %zz %4", "100%25%20%25zz%20%254"},
        {QString::fromUtf8("caf\xC3\xA9"), "caf%C3%A9"},
        {QStringLiteral("\x7F"), "%7F"},
    };
    for (const Case& c : cases) EXPECT_EQ(AsyncAdData::percentEscaped(c.text), c.escaped);
}

TEST_F(AsyncAdDataTest, ObjectOutlivesItsCallbackAndThenReleasesItsTarget) {
    server.setHandler([](const auto&) { return HttpTestServer::reply(200, "[true]"); });
    const std::weak_ptr<AsyncAdData> weak = request(server.url("/ads.php"));
    const std::weak_ptr<Target> weakTarget = target;
    // A bare pointer, because a shared one captured in the target's own hook would keep the target
    // alive for ever.
    Target* const receiver = target.get();
    bool wholeInside = false;
    receiver->insideCallback = [&](AsyncAdData& inside) {
        receiver->held.reset();  // the receiver's hold goes first, as in its reply handler
        wholeInside = !weak.expired() && inside.delegate().get() == receiver &&
                      inside.recieveData() == QByteArray("[true]") && inside.callback();
    };
    target.reset();  // from now on only the request holds the target
    EXPECT_FALSE(weakTarget.expired());
    // waitForReply() would dereference the target that was just reset, so the wait is for the
    // request to expire.
    ASSERT_TRUE(QTest::qWaitFor([&] { return weak.expired(); }, 5000));
    EXPECT_TRUE(wholeInside);
    EXPECT_TRUE(weakTarget.expired());
}

TEST_F(AsyncAdDataTest, TargetStaysHeldAfterTheCallbackWhileTheObjectLives) {
    server.setHandler([](const auto&) { return HttpTestServer::reply(200, "[]"); });
    const auto weak = request(server.url("/ads.php"));
    std::shared_ptr<AsyncAdData> kept = weak.lock();  // someone else keeps the object
    const std::weak_ptr<Target> weakTarget = target;
    target->insideCallback = [&](AsyncAdData&) {};
    ASSERT_TRUE(waitForReply());
    // The callback has already cleared the target's own hold, so what remains is one chain: `kept`
    // owns the request, and the request owns the target.
    target.reset();
    EXPECT_FALSE(weakTarget.expired());
    EXPECT_FALSE(kept->connection()->isRunning());
    kept.reset();
    EXPECT_TRUE(weakTarget.expired());
}

TEST(AsyncAdDataBody, LaterResponsesKeepTheBuffer) {
    auto request = std::make_shared<AsyncAdData>();
    std::optional<nlohmann::json> value;
    int calls = 0;
    // The target may be of any type. The lambda ignores it, so a plain int will do.
    request->initWithCallBack(std::make_shared<int>(0),
                              [&](void*, const nlohmann::json* v, const auto&) {
                                  ++calls;
                                  if (v) value = *v;
                              });
    auto connection = platform::UrlConnection::start(platform::UrlRequest{}, nullptr);
    request->connectionDidReceiveData(*connection, "dropped");  // no response yet: no buffer
    EXPECT_FALSE(request->recieveData().has_value());
    request->connectionDidReceiveResponse(*connection, {});
    request->connectionDidReceiveData(*connection, "[1,");
    // A second response must not empty the buffer: "[1," and "2]" have to join into "[1,2]".
    request->connectionDidReceiveResponse(*connection, {});
    request->connectionDidReceiveData(*connection, "2]");
    EXPECT_EQ(request->recieveData(), QByteArray("[1,2]"));
    // A failure also ends the request, and the bytes gathered so far are still parsed and
    // delivered.
    request->connectionDidFailWithError(*connection, {});
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(value, nlohmann::json({1, 2}));
}

// A reply past the bound is cut off and gives no value, even though what came first is a complete
// document; the server sees the connection closed long before it could fill memory.
TEST_F(AsyncAdDataTest, ReplyPastTheBoundCallsBackOnceWithNoValue) {
    struct Case {
        const char* name;
        qint64 announced;  // Content-Length, or -1 for none
    };
    // The shift is done in 64 bits, since 2 << 30 is 2147483648, one more than a signed 32-bit int
    // can hold.
    for (const Case& c : {Case{"endless", -1}, Case{"announces 2 GiB", qint64{2} << 30}}) {
        // A fresh target each round, as the reply recorded in the round before would end the wait
        // at once.
        target = std::make_shared<Target>();
        test_support::EndlessHttpServer endless(HttpTestServer::head(200, c.announced), "[1]");
        const std::weak_ptr<AsyncAdData> weak = request(endless.url("/ads.php"));
        // Keeps the request past its callback, so that its buffer and connection can still be
        // examined.
        const auto held = weak.lock();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !target->replies.empty(); }, 20000)) << c.name;
        ASSERT_TRUE(QTest::qWaitFor([&] { return endless.connectionsClosedByPeer() == 1; }, 5000))
            << c.name;
        ASSERT_EQ(target->replies.size(), 1u) << c.name;
        EXPECT_FALSE(target->replies[0].value.has_value()) << c.name;
        EXPECT_LE(held->recieveData().value_or(QByteArray()).size(),
                  AsyncAdData::maximumReplyLength)
            << c.name;
        // Bytes still in socket buffers count as sent though the request never took them, so this
        // limit is looser than the one on the kept buffer.
        EXPECT_LT(endless.bodyBytesSent(), 4 * AsyncAdData::maximumReplyLength) << c.name;
        EXPECT_FALSE(held->connection()->isRunning()) << c.name;
    }
}

}  // namespace
