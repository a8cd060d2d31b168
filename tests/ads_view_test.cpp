/*
 * Tests the pop-up that asks a server for offers, picks one whose application is not installed,
 * shows it in an alert and reports impression and click. A local HTTP server plays the offers
 * server: a test queues replies for ads.php, calls the pop-up, runs the event loop, then reads the
 * recorded requests and captured link openings. The pop-up is one shared object that is either
 * idle or waiting, and while waiting it sends no new request, so replies must be queued before the
 * call and the fixture destroys the pop-up after each test. One test starts this program again as
 * a child to check destruction at exit, and the last two try the URL opener and the random source
 * alone.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "AppSettings.h"
#include "Common/AdsView.h"
#include "platform/AlertView.h"
#include "platform/Deferred.h"
#include "platform/Device.h"
#include "platform/Random.h"
#include "platform/UrlLoading.h"
#include "platform/UrlOpener.h"
#include "platform/Window.h"
#include "support/HttpTestServer.h"
#include "support/PrivateDesktop.h"
#include "support/QtPrinters.h"
#include "support/WindowInput.h"

// Captures what the pop-up hands to the system's URL opener, whatever the scheme.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    // One opened link with its time and the number of click reports the server had received by
    // then, which shows the order of report and link.
    struct Opening {
        QUrl url;
        std::chrono::steady_clock::time_point at;
        std::size_t clickReportsSoFar;
    };
    std::vector<Opening> openings;
    // Set by the fixture; as long as it is empty, openings are recorded with a count of 0.
    std::function<std::size_t()> clickReports;

public Q_SLOTS:
    // QDesktopServices calls this by its name, "open", so it has to stay a slot that takes a QUrl,
    // in a class that moc processes.
    void open(const QUrl& url) {
        openings.push_back(
            {url, std::chrono::steady_clock::now(), clickReports ? clickReports() : 0});
    }
};

namespace {

using nlohmann::json;
using test_support::HttpRequestRecord;
using test_support::HttpScript;
using test_support::HttpTestServer;
using Clock = std::chrono::steady_clock;

// Before main, so GIO finds only our own desktop.
const test_support::PrivateDesktop desktop;

// Schemes that must not be opened are listed too: a wrong opening is then recorded and fails the
// test instead of reaching the system.
const char* const capturedSchemes[] = {"http", "https", "file", "estimator-installed",
                                       "javascript"};

// Builds one offer. The id is a json value, so a test can send a number or a text. Without
// urlScheme the key is left out altogether, and the offer then counts as not installed.
json offer(const json& id, const QString& title, std::optional<QString> urlScheme = {},
           const QString& appLink = QStringLiteral("https://127.0.0.1:1/store/app")) {
    json o = {{"id", id},
              {"title", title.toStdString()},
              {"text", "Try it@now"},
              {"appLink", appLink.toStdString()}};
    if (urlScheme) o["urlScheme"] = urlScheme->toStdString();
    return o;
}

// Gives {"status": [{"isActive": true}], "ads": [...]}. isActive is a json value, so a number, a
// text or null can be sent in its place.
json replyWith(json ads, const json& isActive = true) {
    return {{"status", json::array({{{"isActive", isActive}}})}, {"ads", std::move(ads)}};
}

class AdsViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An offers request takes the next queued script and gets 404 when none is left. The other
        // pages, which receive the reports, answer with an empty 200.
        server.setHandler([this](const HttpRequestRecord& record) -> HttpScript {
            if (record.target.startsWith("/applications/zuvAds/ads.php")) {
                if (offersScripts.empty()) return HttpTestServer::reply(404, "");
                HttpScript script = offersScripts.front();
                // Each script serves a single request, so a test queues one reply for every offers
                // request it expects to be answered.
                offersScripts.erase(offersScripts.begin());
                return script;
            }
            return HttpTestServer::reply(200, "");
        });
        AppSettings::current().serverBase = server.url("/applications/zuvAds");
        // The lambda reads randomNumber when it is called, so a test can set the number after
        // SetUp. The source it replaces is kept for TearDown.
        previousRandom = platform::setRandomSource([this] { return randomNumber; });
        for (const char* scheme : capturedSchemes) {
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &opened, "open");
        }
        // Counts what has reached the server, not what the pop-up believes it has sent.
        opened.clickReports = [this] { return requestsTo("click.php").size(); };
        // The alerts are looked up as children of this window, so it has to exist and be shown
        // before a test asks for offers.
        window = std::make_unique<platform::Window>(platform::Rect{0, 0, 320, 480});
        window->makeKeyAndVisible();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    void TearDown() override {
        // The pop-up goes first, while the server, the window and the replaced random source are
        // all still there.
        AdsView::destroyZuvAdView();
        window.reset();  // and the alerts over it
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The handlers point at a member of this fixture and must not outlast it.
        for (const char* scheme : capturedSchemes) {
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        }
        // The test's source captures this fixture, so it must be gone before the fixture is.
        platform::setRandomSource(previousRandom);
        // Some tests switch to the tablet, and the device object is shared by the whole process.
        platform::Device::currentDevice().setUserInterfaceIdiom(
            platform::UserInterfaceIdiom::Phone);
        // The server base names a port that closes with this fixture's server.
        AppSettings::current() = AppSettings{};
    }

    // Queues a JSON body with status 200. Replies are used up in the order in which they were
    // queued.
    void willReply(const json& body) {
        offersScripts.push_back(HttpTestServer::reply(200, QByteArray::fromStdString(body.dump())));
    }

    // Finds the requests for one page in the order the server lists them. Only the start of the
    // target is compared, so "view.php" matches whatever query follows it.
    std::vector<HttpRequestRecord> requestsTo(const char* page) const {
        std::vector<HttpRequestRecord> found;
        const QByteArray prefix = QByteArray("/applications/zuvAds/") + page;
        for (const HttpRequestRecord& record : server.requests()) {
            if (record.target.startsWith(prefix)) found.push_back(record);
        }
        return found;
    }

    // The alerts standing now, oldest first.
    std::vector<platform::AlertView*> alerts() const {
        std::vector<platform::AlertView*> standing;
        for (auto* alert : window->findChildren<platform::AlertView*>()) {
            // An alert that is closed but not yet deleted may still be a child of the window; it
            // does not count.
            if (alert->isVisible()) standing.push_back(alert);
        }
        return standing;
    }

    // Every request of ours has ended and been handled.
    static bool waitUntilQuiet() {
        return QTest::qWaitFor([] { return platform::UrlConnection::liveCount() == 0; }, 5000);
    }
    // Waits for exactly this many alerts, so a count of 0 waits until the last one has closed.
    bool waitForAlerts(std::size_t count) {
        return QTest::qWaitFor([&] { return alerts().size() == count; }, 5000);
    }
    // Accepts more requests than asked for, so a test that cares about the exact number checks it
    // afterwards. Waiting for quiet then lets the replies be handled too.
    bool waitForRequests(const char* page, std::size_t count) {
        return QTest::qWaitFor([&] { return requestsTo(page).size() >= count; }, 5000) &&
               waitUntilQuiet();
    }
    // Runs the loop until a moment after anything that "YES" would have set off.
    static void waitPastTheStoreLinkDelay() {
        bool reached = false;
        // The link opens 0.2 seconds after "YES", so 0.3 seconds is enough for an unwanted one to
        // show up.
        platform::performAfterDelay(0.3, [&] { reached = true; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return reached; }, 5000));
        waitUntilQuiet();
    }

    // A real click on one of the alert's buttons, through the alert's own window.
    static void clickButton(platform::AlertView* alert, int index) {
        // A failed ASSERT leaves only this helper; the test itself goes on and meets the failure
        // in its own checks.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(alert));
        QAbstractButton* button = alert->buttonAtIndex(index);
        ASSERT_NE(button, nullptr);
        test_support::click(button, QRectF(button->rect()).center());
    }

    // The pop-up asks for offers and shows the one alert that the reply gives.
    platform::AlertView* askAndShow(std::int32_t appId = 318604927) {
        AdsView::zuvAdView()->getZUVAdsForAppId(appId);
        // The alerts are counted before the loop runs, when the reply cannot have been handled
        // yet. With one older alert standing this waits for two. If no new alert comes in time the
        // result is null, so callers check it before use.
        if (!waitForAlerts(alerts().size() + 1)) return nullptr;
        return alerts().back();
    }

    HttpTestServer server;
    std::vector<HttpScript> offersScripts;
    // 0 modulo any number of candidates is 0, so the first candidate is chosen unless a test sets
    // another number.
    std::uint32_t randomNumber = 0;
    platform::RandomSource previousRandom;
    OpenedUrls opened;
    std::unique_ptr<platform::Window> window;
};

// Creating the pop-up neither asks for offers nor shows anything, and a second call returns the
// same object.
TEST_F(AdsViewTest, TheFirstCallCreatesOneIdlePopUp) {
    AdsView* popUp = AdsView::zuvAdView();
    EXPECT_EQ(popUp->popStatus(), PopStatusIdle);
    EXPECT_TRUE(popUp->dataArray().empty());
    EXPECT_EQ(AdsView::zuvAdView(), popUp);
    EXPECT_FALSE(popUp->isVisible());
}

TEST_F(AdsViewTest, AsksForOffersWithTheIdentifierAndTheDevice) {
    willReply(replyWith(json::array()));
    AdsView::zuvAdView()->getZUVAdsForAppId(318604927);
    // The state changes inside the call itself, before the loop has run and before the server can
    // have seen anything.
    EXPECT_EQ(AdsView::zuvAdView()->popStatus(), PopStatusWaiting);
    ASSERT_TRUE(waitForRequests("ads.php", 1));
    EXPECT_EQ(requestsTo("ads.php")[0].target,
              "/applications/zuvAds/ads.php?applicationId=318604927&device=0");
    EXPECT_EQ(requestsTo("ads.php")[0].method, "GET");

    // An empty list leaves the pop-up waiting, and it would ignore another call. A second request
    // needs a new pop-up.
    AdsView::destroyZuvAdView();
    platform::Device::currentDevice().setUserInterfaceIdiom(platform::UserInterfaceIdiom::Pad);
    willReply(replyWith(json::array()));
    // The identifier is signed and goes into the address with its minus sign.
    AdsView::zuvAdView()->getZUVAdsForAppId(-5);
    ASSERT_TRUE(waitForRequests("ads.php", 2));
    EXPECT_EQ(requestsTo("ads.php")[1].target,
              "/applications/zuvAds/ads.php?applicationId=-5&device=1");
}

// The second call finds the pop-up waiting and sends nothing, yet its identifier replaces the
// first. The offers request therefore carries 111, while the impression and the click carry 222.
TEST_F(AdsViewTest, TwoCallsBeforeTheReplySendOneRequestAndTheReportsCarryTheLaterIdentifier) {
    willReply(replyWith(json::array({offer("7", "Offer")})));
    AdsView::zuvAdView()->getZUVAdsForAppId(111);
    AdsView::zuvAdView()->getZUVAdsForAppId(222);
    ASSERT_TRUE(waitForAlerts(1));
    ASSERT_TRUE(waitForRequests("view.php", 1));
    clickButton(alerts()[0], 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.openings.empty(); }, 5000));
    waitUntilQuiet();

    ASSERT_EQ(requestsTo("ads.php").size(), 1u);
    EXPECT_EQ(requestsTo("ads.php")[0].target,
              "/applications/zuvAds/ads.php?applicationId=111&device=0");
    ASSERT_EQ(requestsTo("view.php").size(), 1u);
    EXPECT_EQ(requestsTo("view.php")[0].target,
              "/applications/zuvAds/view.php?applicationId=222&id=7");
    ASSERT_EQ(requestsTo("click.php").size(), 1u);
    EXPECT_EQ(requestsTo("click.php")[0].target,
              "/applications/zuvAds/click.php?applicationId=222&id=7");
}

// Whether a reply with one offer that is not installed shows it.
struct ReplyCase {
    const char* name;
    json body;
    bool shows;
    // GoogleTest uses this to print a case by its name instead of dumping the bytes of the struct.
    friend void PrintTo(const ReplyCase& c, std::ostream* out) { *out << c.name; }
};

class AdsViewReply : public AdsViewTest, public ::testing::WithParamInterface<ReplyCase> {};

// A reply either shows its offer and makes the pop-up idle again, or leaves it waiting with
// nothing stored. Nothing but destroying the pop-up is shown to end that second state, so a
// further call must stay without effect.
TEST_P(AdsViewReply, ShowsTheOfferOrWaitsForGood) {
    willReply(GetParam().body);
    AdsView* popUp = AdsView::zuvAdView();
    popUp->getZUVAdsForAppId(9);
    // No live connection means that the reply has been handled, so an alert that is missing now
    // will not come later.
    ASSERT_TRUE(waitUntilQuiet());
    if (GetParam().shows) {
        ASSERT_EQ(alerts().size(), 1u);
        EXPECT_EQ(popUp->popStatus(), PopStatusIdle);
        EXPECT_EQ(popUp->dataArray().size(), 1u);
        return;
    }
    EXPECT_TRUE(alerts().empty());
    EXPECT_EQ(popUp->popStatus(), PopStatusWaiting);
    EXPECT_TRUE(popUp->dataArray().empty());
    // From now on nothing is asked: no request even starts.
    popUp->getZUVAdsForAppId(10);
    // Checked without running the loop in between: a request counts as a live connection as soon
    // as it starts.
    EXPECT_EQ(platform::UrlConnection::liveCount(), 0u);
    EXPECT_EQ(popUp->popStatus(), PopStatusWaiting);
    EXPECT_EQ(requestsTo("ads.php").size(), 1u);
    EXPECT_TRUE(requestsTo("view.php").empty());
}

// It has no urlScheme, so it cannot be dropped as installed; only isActive and the shape of the
// reply decide the result.
const json oneOffer = json::array({offer(1, "Offer")});

// Numbers count as true unless they are zero, so -2 and 0.5 do. In a text, leading blanks, one
// sign and zeros are skipped, and the next character decides: a digit from 1 to 9, y or t in
// either case means true. So " \t 0001" is true through its 1 and "00yes" through its y, while
// "000" has nothing left, "+-1" stops at the second sign and "x1" at the letter. Null, an array
// and a missing key count as false.
INSTANTIATE_TEST_SUITE_P(
    IsActive, AdsViewReply,
    ::testing::Values(ReplyCase{"True", replyWith(oneOffer, true), true},
                      ReplyCase{"False", replyWith(oneOffer, false), false},
                      ReplyCase{"Zero", replyWith(oneOffer, 0), false},
                      ReplyCase{"ZeroPointZero", replyWith(oneOffer, 0.0), false},
                      ReplyCase{"One", replyWith(oneOffer, 1), true},
                      ReplyCase{"Negative", replyWith(oneOffer, -2), true},
                      ReplyCase{"Fraction", replyWith(oneOffer, 0.5), true},
                      ReplyCase{"TextOne", replyWith(oneOffer, "1"), true},
                      ReplyCase{"SpacesAndZerosBeforeOne", replyWith(oneOffer, " \t 0001"), true},
                      ReplyCase{"SignAndZerosBeforeNine", replyWith(oneOffer, "-009"), true},
                      ReplyCase{"ZerosBeforeYes", replyWith(oneOffer, "00yes"), true},
                      ReplyCase{"TextYes", replyWith(oneOffer, "Yes"), true},
                      ReplyCase{"TextTrue", replyWith(oneOffer, "true"), true},
                      ReplyCase{"UpperT", replyWith(oneOffer, "T"), true},
                      ReplyCase{"TextZero", replyWith(oneOffer, "0"), false},
                      ReplyCase{"TextZeros", replyWith(oneOffer, "  000"), false},
                      ReplyCase{"TextNo", replyWith(oneOffer, "no"), false},
                      ReplyCase{"TextFalse", replyWith(oneOffer, "false"), false},
                      ReplyCase{"OtherLetter", replyWith(oneOffer, "on"), false},
                      ReplyCase{"LetterBeforeDigit", replyWith(oneOffer, "x1"), false},
                      ReplyCase{"TwoSigns", replyWith(oneOffer, "+-1"), false},
                      ReplyCase{"EmptyText", replyWith(oneOffer, ""), false},
                      ReplyCase{"Null", replyWith(oneOffer, nullptr), false},
                      ReplyCase{"Array", replyWith(oneOffer, json::array({1})), false},
                      ReplyCase{"Missing",
                                json{{"status", json::array({json::object()})}, {"ads", oneOffer}},
                                false}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// The reply needs an object with a status array whose first element is an object, and an ads array
// that is not empty and holds only objects. One text among the ads rejects the whole list,
// including the good offer beside it. An offer without any known key is accepted, because none of
// its keys is required.
INSTANTIATE_TEST_SUITE_P(
    Shape, AdsViewReply,
    ::testing::Values(
        ReplyCase{"EmptyObject", json::object(), false},
        ReplyCase{"TopLevelArray", json::array({replyWith(oneOffer)}), false},
        ReplyCase{"NoStatus", json{{"ads", oneOffer}}, false},
        ReplyCase{"EmptyStatus", json{{"status", json::array()}, {"ads", oneOffer}}, false},
        ReplyCase{"StatusNotArray", json{{"status", {{"isActive", true}}}, {"ads", oneOffer}},
                  false},
        ReplyCase{"StatusOfText", json{{"status", json::array({"1"})}, {"ads", oneOffer}}, false},
        ReplyCase{"OnlyTheFirstStatusCounts",
                  json{{"status", json::array({{{"isActive", false}}, {{"isActive", true}}})},
                       {"ads", oneOffer}},
                  false},
        ReplyCase{"NoAds", json{{"status", json::array({{{"isActive", true}}})}}, false},
        ReplyCase{"EmptyAds", replyWith(json::array()), false},
        ReplyCase{"AdsNotArray", replyWith(offer(1, "Offer")), false},
        ReplyCase{"AdsWithText", replyWith(json::array({offer(1, "Offer"), "x"})), false},
        ReplyCase{"OfferWithOtherKeysOnly", replyWith(json::array({json::object()})), true}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(AdsViewTest, AFailedRequestOrAnUnreadableBodyLeavesItWaitingForGood) {
    // The request succeeds with status 200, but the body is not JSON.
    offersScripts.push_back(HttpTestServer::reply(200, "<html>busy</html>", "text/html"));
    AdsView* popUp = AdsView::zuvAdView();
    popUp->getZUVAdsForAppId(1);
    ASSERT_TRUE(waitUntilQuiet());
    EXPECT_EQ(popUp->popStatus(), PopStatusWaiting);

    // The first pop-up is waiting for good, so the second kind of failure needs a new one.
    AdsView::destroyZuvAdView();
    // Nobody listens on this port, so the connection itself fails and no reply arrives.
    AppSettings::current().serverBase =
        QStringLiteral("http://127.0.0.1:%1/applications/zuvAds").arg(HttpTestServer::closedPort());
    popUp = AdsView::zuvAdView();
    popUp->getZUVAdsForAppId(1);
    ASSERT_TRUE(waitUntilQuiet());
    EXPECT_TRUE(alerts().empty());
    EXPECT_EQ(popUp->popStatus(), PopStatusWaiting);
    popUp->getZUVAdsForAppId(2);
    EXPECT_EQ(platform::UrlConnection::liveCount(), 0u);
}

TEST_F(AdsViewTest, DropsInstalledOffersAndTakesTheRandomNumberModuloTheCandidates) {
    randomNumber = 7;
    // The desktop set up for these tests has an application for the first scheme and none for the
    // second.
    const QString installed = QStringLiteral("estimator-installed://open");
    const QString missing = QStringLiteral("estimator-missing://open");
    willReply(
        replyWith(json::array({offer(1, "A", installed), offer(2, "B", missing), offer(3, "C"),
                               offer(4, "D", installed), offer(5, "E", missing)})));
    platform::AlertView* alert = askAndShow();
    ASSERT_NE(alert, nullptr);
    // Candidates B, C, E; 7 mod 3 = 1.
    EXPECT_EQ(alert->title(), "C");
    // Once the choice is made, only the chosen offer is kept, not the list of candidates.
    ASSERT_EQ(AdsView::zuvAdView()->dataArray().size(), 1u);
    EXPECT_EQ(AdsView::zuvAdView()->dataArray()[0].at("id"), 3);
}

TEST_F(AdsViewTest, ASingleCandidateIsAlwaysChosen) {
    // The largest 32-bit number: modulo 1 it gives 0, the only index there is.
    randomNumber = 0xFFFFFFFFu;
    willReply(replyWith(json::array({offer(1, "Only")})));
    platform::AlertView* alert = askAndShow();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "Only");
}

struct SchemeCase {
    const char* name;
    json urlScheme;  // null: no "urlScheme" at all
    bool candidate;
    friend void PrintTo(const SchemeCase& c, std::ostream* out) { *out << c.name; }
};

class AdsViewScheme : public AdsViewTest, public ::testing::WithParamInterface<SchemeCase> {};

// An offer is dropped only when its urlScheme is a text, is a valid URL and has a scheme that an
// installed application handles. In every other case it stays a candidate and is shown.
TEST_P(AdsViewScheme, OnlyAValidUrlOfAnInstalledApplicationDropsTheOffer) {
    json single = offer(1, "Offer");
    // Null stands for leaving the key out, so no JSON null is sent.
    if (!GetParam().urlScheme.is_null()) single["urlScheme"] = GetParam().urlScheme;
    willReply(replyWith(json::array({single})));
    AdsView::zuvAdView()->getZUVAdsForAppId(1);
    ASSERT_TRUE(waitUntilQuiet());
    EXPECT_EQ(alerts().size(), GetParam().candidate ? 1u : 0u);
}

// The scheme alone is enough for an offer to count as installed. The cases with a space and with
// the escape %zz name the installed scheme as well, but they are not valid URLs, so their offers
// stay.
INSTANTIATE_TEST_SUITE_P(
    UrlScheme, AdsViewScheme,
    ::testing::Values(SchemeCase{"Installed", "estimator-installed://open", false},
                      SchemeCase{"InstalledSchemeOnly", "estimator-installed:", false},
                      SchemeCase{"NotInstalled", "estimator-missing://open", true},
                      SchemeCase{"Missing", nullptr, true}, SchemeCase{"Number", 5, true},
                      SchemeCase{"Empty", "", true},
                      SchemeCase{"InstalledButWithASpace", "estimator-installed://a b", true},
                      SchemeCase{"InstalledButBadEscape", "estimator-installed://%zz", true},
                      SchemeCase{"NoScheme", "open", true}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(AdsViewTest, AtSignsBreakTheMessageIntoLinesButNotTheTitle) {
    json single = offer(1, "Save@50% <b>now</b>");
    // Each @ becomes a line break, also at the very start, so two signs give three lines, the
    // first of them empty.
    single["text"] = "@first@second";
    willReply(replyWith(json::array({single})));
    platform::AlertView* alert = askAndShow();
    ASSERT_NE(alert, nullptr);
    // text() holds the title and informativeText() the message. The title keeps its @, its percent
    // sign and its tags as they came.
    EXPECT_EQ(alert->text(), "Save@50% <b>now</b>");
    EXPECT_EQ(alert->informativeText(), "\nfirst\nsecond");
    EXPECT_EQ(alert->informativeText().split(u'\n').size(), 3);
    // What the server sends is shown as it stands, never read as markup.
    for (QLabel* label : alert->findChildren<QLabel*>()) {
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
    }
    // The order matters to the other tests: they click index 0 for "Later" and index 1 for "YES".
    ASSERT_EQ(alert->numberOfButtons(), 2);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "Later");
    EXPECT_EQ(alert->buttonTitleAtIndex(1), "YES");
}

// A title that is a number and a text that is absent both become empty text, and the offer is
// shown all the same.
TEST_F(AdsViewTest, MissingOrMistypedTitleAndTextLeaveThePartsEmpty) {
    json single = {{"id", 1}, {"title", 42}};
    willReply(replyWith(json::array({single})));
    platform::AlertView* alert = askAndShow();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "");
    EXPECT_EQ(alert->message(), "");
}

// A list that has offers but no candidate clears the stored offer, even though nothing new is
// shown. That differs from an empty list, which leaves it alone.
TEST_F(AdsViewTest, WhenEveryOfferIsInstalledTheChosenOfferIsGoneAndItWaits) {
    willReply(replyWith(json::array({offer(1, "First")})));
    platform::AlertView* first = askAndShow();
    ASSERT_NE(first, nullptr);
    clickButton(first, 0);
    ASSERT_TRUE(waitForAlerts(0));

    willReply(replyWith(json::array({offer(2, "Installed", "estimator-installed://x")})));
    AdsView* popUp = AdsView::zuvAdView();
    popUp->getZUVAdsForAppId(1);
    ASSERT_TRUE(waitUntilQuiet());
    EXPECT_TRUE(alerts().empty());
    EXPECT_TRUE(popUp->dataArray().empty());
    EXPECT_EQ(popUp->popStatus(), PopStatusWaiting);
}

// An empty list is turned down before the stored offer is touched. The first offer and its alert
// both stay, but the pop-up keeps waiting.
TEST_F(AdsViewTest, EmptyAdsKeepTheEarlierOffer) {
    willReply(replyWith(json::array({offer(1, "First")})));
    ASSERT_NE(askAndShow(), nullptr);
    willReply(replyWith(json::array()));
    AdsView* popUp = AdsView::zuvAdView();
    popUp->getZUVAdsForAppId(1);
    ASSERT_TRUE(waitUntilQuiet());
    EXPECT_EQ(alerts().size(), 1u);
    ASSERT_EQ(popUp->dataArray().size(), 1u);
    EXPECT_EQ(popUp->dataArray()[0].at("title"), "First");
    EXPECT_EQ(popUp->popStatus(), PopStatusWaiting);
}

TEST_F(AdsViewTest, LaterSendsNothingAndOpensNothing) {
    willReply(replyWith(json::array({offer(1, "Offer")})));
    platform::AlertView* alert = askAndShow();
    ASSERT_NE(alert, nullptr);
    // The impression has to arrive before the total is checked at the end, or the count could
    // still be 1.
    ASSERT_TRUE(waitForRequests("view.php", 1));
    clickButton(alert, 0);
    ASSERT_TRUE(waitForAlerts(0));
    // Something that must not happen can only be checked once the time in which it would happen is
    // over.
    waitPastTheStoreLinkDelay();
    EXPECT_TRUE(requestsTo("click.php").empty());
    EXPECT_TRUE(opened.openings.empty());
    EXPECT_EQ(server.requests().size(), 2u);  // the offers and the impression
}

// Closing the alert from the keyboard counts as the refusing button: no click report goes out and
// no link opens.
TEST_F(AdsViewTest, EscapeAnswersLater) {
    willReply(replyWith(json::array({offer(1, "Offer")})));
    platform::AlertView* alert = askAndShow();
    ASSERT_NE(alert, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(alert));
    QTest::keyClick(alert, Qt::Key_Escape);
    ASSERT_TRUE(waitForAlerts(0));
    waitPastTheStoreLinkDelay();
    EXPECT_TRUE(requestsTo("click.php").empty());
    EXPECT_TRUE(opened.openings.empty());
}

TEST_F(AdsViewTest, YesReportsOneClickAndOpensTheStoreLinkAFifthOfASecondLater) {
    const QString link = QStringLiteral("https://127.0.0.1:1/store/id42?mt=8");
    willReply(replyWith(json::array({offer("42", "Offer", std::nullopt, link)})));
    platform::AlertView* alert = askAndShow(5);
    ASSERT_NE(alert, nullptr);
    // Taken before the click, so the measured time includes the click itself and cannot come out
    // shorter than the real delay.
    const Clock::time_point answered = Clock::now();
    clickButton(alert, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.openings.empty(); }, 5000));
    // The first opening has already arrived; waiting on would reveal a second one or a repeated
    // click report.
    waitPastTheStoreLinkDelay();

    ASSERT_EQ(requestsTo("click.php").size(), 1u);
    EXPECT_EQ(requestsTo("click.php")[0].target,
              "/applications/zuvAds/click.php?applicationId=5&id=42");
    ASSERT_EQ(opened.openings.size(), 1u);
    EXPECT_EQ(opened.openings[0].url, QUrl(link));
    // The click report went out first; the link waited its delay, not the report's reply.
    EXPECT_EQ(opened.openings[0].clickReportsSoFar, 1u);
    EXPECT_GE(opened.openings[0].at - answered, std::chrono::milliseconds(200));
}

TEST_F(AdsViewTest, EachAlertGivesOneImpressionOnALaterPass) {
    // Connections alive when each alert appears: only the offers request, so the impression
    // had not started yet.
    struct ShowWatcher : QObject {
        std::vector<std::size_t> connectionsAtShow;
        bool eventFilter(QObject* object, QEvent* event) override {
            if (event->type() == QEvent::Show && qobject_cast<platform::AlertView*>(object)) {
                connectionsAtShow.push_back(platform::UrlConnection::liveCount());
            }
            // Returning false lets the event go on to its receiver, so the watcher changes
            // nothing.
            return false;
        }
    } watcher;
    // On the application object the filter also sees events for alerts that do not exist yet.
    qApp->installEventFilter(&watcher);

    willReply(replyWith(json::array({offer("a", "First")})));
    ASSERT_NE(askAndShow(), nullptr);
    // This also waits for the connections to end, so the first impression is not counted when the
    // second alert appears.
    ASSERT_TRUE(waitForRequests("view.php", 1));
    willReply(replyWith(json::array({offer("b", "Second")})));
    ASSERT_NE(askAndShow(), nullptr);
    ASSERT_TRUE(waitForRequests("view.php", 2));
    qApp->removeEventFilter(&watcher);

    // The 1 is the offers request, which is still alive while its reply is being handled. A 2
    // would mean that the impression had started before the alert was shown.
    EXPECT_EQ(watcher.connectionsAtShow, (std::vector<std::size_t>{1, 1}));
    ASSERT_EQ(requestsTo("view.php").size(), 2u);
    EXPECT_TRUE(requestsTo("view.php")[0].target.endsWith("&id=a"));
    EXPECT_TRUE(requestsTo("view.php")[1].target.endsWith("&id=b"));
    EXPECT_EQ(alerts().size(), 2u);
}

// The pop-up keeps one offer, the newest, and an answer acts on that one whichever alert it comes
// from. So "YES" on the alert titled "Older" reports the id "new" and opens the newer link.
TEST_F(AdsViewTest, YesOnTheOlderAlertActsOnTheNewestOffer) {
    willReply(replyWith(json::array(
        {offer("old", "Older", std::nullopt, QStringLiteral("https://127.0.0.1:1/old"))})));
    platform::AlertView* older = askAndShow();
    ASSERT_NE(older, nullptr);
    // Back in the foreground while it stands: idle, so a new request goes out.
    EXPECT_EQ(AdsView::zuvAdView()->popStatus(), PopStatusIdle);
    willReply(replyWith(json::array(
        {offer("new", "Newer", std::nullopt, QStringLiteral("https://127.0.0.1:1/new"))})));
    platform::AlertView* newer = askAndShow();
    ASSERT_NE(newer, nullptr);
    ASSERT_EQ(alerts().size(), 2u);
    EXPECT_EQ(alerts().back(), newer);

    // The newest stands on top and takes the input: the older one waits.
    clickButton(older, 1);
    // Lets the click take effect if it can; both alerts must still stand afterwards.
    QCoreApplication::processEvents();
    EXPECT_EQ(alerts().size(), 2u);

    // "Later" closes the newer alert but leaves its offer stored, so the older alert can still act
    // on it.
    clickButton(newer, 0);
    ASSERT_TRUE(waitForAlerts(1));
    clickButton(older, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.openings.empty(); }, 5000));
    waitPastTheStoreLinkDelay();
    ASSERT_EQ(requestsTo("click.php").size(), 1u);
    EXPECT_TRUE(requestsTo("click.php")[0].target.endsWith("&id=new"));
    ASSERT_EQ(opened.openings.size(), 1u);
    EXPECT_EQ(opened.openings[0].url, QUrl(QStringLiteral("https://127.0.0.1:1/new")));
}

// The second reply contains only an installed offer, which empties the store while the older alert
// still stands. Its "YES" then finds no offer, so it just closes the alert.
TEST_F(AdsViewTest, YesOnAnOlderAlertDoesNothingOnceAReplyLeftNoCandidate) {
    willReply(replyWith(json::array({offer("old", "Older")})));
    platform::AlertView* older = askAndShow();
    ASSERT_NE(older, nullptr);
    willReply(replyWith(json::array({offer("x", "Installed", "estimator-installed://x")})));
    AdsView::zuvAdView()->getZUVAdsForAppId(1);
    ASSERT_TRUE(waitUntilQuiet());
    ASSERT_EQ(alerts().size(), 1u);
    clickButton(older, 1);
    ASSERT_TRUE(waitForAlerts(0));
    waitPastTheStoreLinkDelay();
    EXPECT_TRUE(requestsTo("click.php").empty());
    EXPECT_TRUE(opened.openings.empty());
}

// The id is part of both report addresses but not of the link. An id with a space therefore stops
// the impression and the click, while the store link opens as usual.
TEST_F(AdsViewTest, AnIdWithASpaceSendsNoReportsButTheLinkStillOpens) {
    willReply(replyWith(json::array({offer("a b", "Offer")})));
    platform::AlertView* alert = askAndShow();
    ASSERT_NE(alert, nullptr);
    clickButton(alert, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.openings.empty(); }, 5000));
    waitPastTheStoreLinkDelay();
    EXPECT_EQ(requestsTo("ads.php").size(), 1u);
    EXPECT_TRUE(requestsTo("view.php").empty());
    EXPECT_TRUE(requestsTo("click.php").empty());
    EXPECT_EQ(opened.openings.size(), 1u);
}

// Number ids are written in decimal with their sign. A missing id does not stop the report: the
// address simply ends after "id=".
TEST_F(AdsViewTest, NumberIdsGoInDecimalAndAMissingIdAsEmptyText) {
    willReply(replyWith(json::array({offer(-12, "Offer")})));
    ASSERT_NE(askAndShow(1), nullptr);
    ASSERT_TRUE(waitForRequests("view.php", 1));
    EXPECT_EQ(requestsTo("view.php")[0].target,
              "/applications/zuvAds/view.php?applicationId=1&id=-12");

    json noId = offer(0, "Offer");
    // The helper writes an id into every offer, so it has to be taken out again.
    noId.erase("id");
    willReply(replyWith(json::array({noId})));
    ASSERT_NE(askAndShow(1), nullptr);
    ASSERT_TRUE(waitForRequests("view.php", 2));
    EXPECT_EQ(requestsTo("view.php")[1].target,
              "/applications/zuvAds/view.php?applicationId=1&id=");
}

// One appLink value of any JSON type, and whether "YES" may open it.
struct LinkCase {
    const char* name;
    json appLink;
    bool opens;
    friend void PrintTo(const LinkCase& c, std::ostream* out) { *out << c.name; }
};

class AdsViewLink : public AdsViewTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(AdsViewLink, OnlyWebLinksOpen) {
    json single = offer(1, "Offer");
    // Unlike urlScheme in the cases above, a null is sent here as a JSON null.
    single["appLink"] = GetParam().appLink;
    willReply(replyWith(json::array({single})));
    platform::AlertView* alert = askAndShow();
    ASSERT_NE(alert, nullptr);
    clickButton(alert, 1);
    // The click is reported whether or not the link may open, so this wait works for every case.
    ASSERT_TRUE(waitForRequests("click.php", 1));
    waitPastTheStoreLinkDelay();
    ASSERT_EQ(opened.openings.size(), GetParam().opens ? 1u : 0u);
    if (GetParam().opens) {
        // The link has to arrive character for character as the server sent it.
        EXPECT_EQ(opened.openings[0].url.toString(),
                  QString::fromStdString(GetParam().appLink.get<std::string>()));
    }
}

// A link opens only as a valid http or https URL with a host. "http:app" has the right scheme but
// no host, and the one with a space is not valid. The file, javascript and installed schemes have
// a capturing handler as well, so opening one of them would be noticed.
INSTANTIATE_TEST_SUITE_P(
    AppLink, AdsViewLink,
    ::testing::Values(LinkCase{"Https", "https://127.0.0.1:1/app/id1", true},
                      LinkCase{"Http", "http://127.0.0.1:1/app?id=1", true},
                      LinkCase{"File", "file:///etc/passwd", false},
                      LinkCase{"InstalledScheme", "estimator-installed://run", false},
                      LinkCase{"Script", "javascript:alert(1)", false},
                      LinkCase{"WebWithoutHost", "http:app", false},
                      LinkCase{"NotAUrl", "https://127.0.0.1:1/a b", false},
                      LinkCase{"Number", 12, false}, LinkCase{"Missing", nullptr, false}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(AdsViewTest, DestroyingItStopsTheRequestAndReleasesEverything) {
    // A server that never answers: the request is still under way.
    offersScripts.push_back({test_support::HttpStep::pause(60000)});
    QPointer<AdsView> popUp = AdsView::zuvAdView();
    popUp->getZUVAdsForAppId(1);
    // The request must have reached the server before the pop-up goes, or the test would not cover
    // a request under way.
    ASSERT_TRUE(QTest::qWaitFor([&] { return requestsTo("ads.php").size() == 1; }, 5000));
    AdsView::destroyZuvAdView();
    EXPECT_TRUE(popUp.isNull());
    // No loop has run since the destruction, so the connection was ended by the destruction itself
    // and not by a later event.
    EXPECT_EQ(platform::UrlConnection::liveCount(), 0u);
}

// At exit, with its request under way and its alert standing, the pop-up goes in order before
// the application object; left to the end of the process it would outlive Qt.
TEST(AdsViewAtExit, GoesBeforeTheApplicationObject) {
    // The same test runs in two processes. The parent starts this program again with the variable
    // set, and the child takes this branch.
    if (qEnvironmentVariableIsSet("ADS_VIEW_TEST_EXIT_CHILD")) {
        HttpTestServer server([](const HttpRequestRecord&) -> HttpScript {
            return {test_support::HttpStep::pause(60000)};
        });
        AppSettings::current().serverBase = server.url("/applications/zuvAds");
        // Prints the line only if the application object still exists when the pop-up is
        // destroyed. The parent searches the child's output for it.
        QObject::connect(AdsView::zuvAdView(), &QObject::destroyed, [] {
            if (QCoreApplication::instance() != nullptr) std::fputs("pop-up destroyed\n", stderr);
        });
        AdsView::zuvAdView()->getZUVAdsForAppId(1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == 1; }, 5000));
        // The alert gets a weak pointer to the pop-up, so a standing alert does not keep it alive.
        platform::AlertView::show(QStringLiteral("Title"), QStringLiteral("Message"),
                                  std::weak_ptr<AdsView>(AdsView::zuvAdView()->shared_from_this()),
                                  QStringLiteral("Later"), {QStringLiteral("YES")});
        // Leaves without destroying the pop-up, because its removal while the process ends is what
        // the parent checks.
        return;
    }
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ADS_VIEW_TEST_EXIT_CHILD"), QStringLiteral("1"));
    // The child then needs no display of its own.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The child leaves with its request still under way on purpose. Qt frees the internals of an
    // aborted request through the event loop, which no longer runs then, so under a leak checker
    // those would be reported; this test is about the order of destruction, not about leaks.
    const QString asanOptions = environment.value(QStringLiteral("ASAN_OPTIONS"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       asanOptions + (asanOptions.isEmpty() ? "" : ":") + "detect_leaks=0");
    child.setProcessEnvironment(environment);
    // The filter limits the child to this one test, which is why its summary must say that 1 test
    // passed.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=AdsViewAtExit.*")});
    ASSERT_TRUE(child.waitForFinished(30000));
    // The test results go to standard output and the pop-up's line to standard error, so both are
    // searched together.
    const QByteArray output = child.readAllStandardOutput() + child.readAllStandardError();
    // A crash after the test body, while the process is ending, shows up here even though the
    // child's test had already passed.
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    EXPECT_TRUE(output.contains("pop-up destroyed")) << output.toStdString();
}

// The scheme decides alone: upper case makes no difference and neither does what follows the
// colon. A relative path and an empty URL have no scheme, so nothing can open them.
TEST(UrlOpener, CanOpenOnlyWhatAnInstalledApplicationHandles) {
    EXPECT_TRUE(platform::canOpenUrl(QUrl(QStringLiteral("estimator-installed://open"))));
    EXPECT_TRUE(platform::canOpenUrl(QUrl(QStringLiteral("ESTIMATOR-INSTALLED:x"))));
    EXPECT_FALSE(platform::canOpenUrl(QUrl(QStringLiteral("estimator-missing://open"))));
    EXPECT_FALSE(platform::canOpenUrl(QUrl(QStringLiteral("relative/path"))));
    EXPECT_FALSE(platform::canOpenUrl(QUrl()));
}

TEST(RandomSource, TestsReplaceItAndGiveItBack) {
    const platform::RandomSource previous = platform::setRandomSource([] { return 7u; });
    EXPECT_EQ(platform::random32(), 7u);
    // The replaced source has to be back before the draws below, which would otherwise all give 7.
    platform::setRandomSource(previous);
    // The system's own: not stuck on one number.
    std::uint32_t first = platform::random32();
    bool differs = false;
    // Draws up to 16 more numbers and stops at the first that differs. One repeated 32-bit number
    // is possible by chance, sixteen in a row practically are not.
    for (int i = 0; i < 16 && !differs; ++i) differs = platform::random32() != first;
    EXPECT_TRUE(differs);
}

}  // namespace

#include "ads_view_test.moc"
