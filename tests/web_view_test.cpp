// The web view over the separately loaded browser engine: real pages, missing pages, and the
// renderer process going with the view.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "platform/WebView.h"
#include "support/PageGrab.h"

using platform::Rect;
using platform::WebView;

namespace {

// Gives each test a directory for its pages and an exposed window that its web views fill. The
// window is declared last and so destroyed first, which ends the remaining views before their
// pages are deleted.
class WebViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        window = std::make_unique<platform::View>(Rect{0, 0, 320, 388});
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    // Returns the full path. The file is closed when the function returns, so the page is complete
    // on disk before a view loads it. EXPECT is used because ASSERT cannot stand in a function
    // that returns a value.
    QString writePage(const QString& name, const QByteArray& html) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(html);
        return file.fileName();
    }
    WebView* makeView() {
        auto* view = new WebView({0, 0, 320, 388});
        // The window owns the view from here, but a test may delete it sooner.
        window->addSubview(view);
        return view;
    }

    QTemporaryDir dir;
    std::unique_ptr<platform::View> window;
};

bool engineLibraryLoaded() {
    // Linux lists every library mapped into the process here, so its name appears once the engine
    // is loaded. An unreadable file counts as not loaded.
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebEngineCore");
}

// First in this program: nothing before it has made a web view.
TEST_F(WebViewTest, TheEngineIsLoadedOnlyWhenAWebViewNeedsIt) {
    // Qt WebEngine needs this attribute set before the application object exists, so it must be on
    // even while the engine is not loaded.
    EXPECT_TRUE(QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts));
    EXPECT_FALSE(engineLibraryLoaded());
    // This call itself brings the library in, so the check for its absence has to come before it.
    ASSERT_TRUE(WebView::engineAvailable());
    EXPECT_TRUE(engineLibraryLoaded());
}

TEST_F(WebViewTest, AFilePageIsLoadedAndPainted) {
    const QString path =
        writePage(QStringLiteral("block.html"),
                  "<html><body style='margin:0;background:#fff'>"
                  "<div style='width:100px;height:60px;background:#000'></div></body></html>");
    WebView* view = makeView();
    // The spy has to be connected before the load starts, or it could miss the signal.
    QSignalSpy finished(view, &WebView::loadFinished);
    view->loadRequest({QUrl::fromLocalFile(path)});
    EXPECT_TRUE(view->isLoading());
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_TRUE(finished.front().front().toBool());
    EXPECT_FALSE(view->isLoading());

    QImage page;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The end of loading does not mean that the page is on the screen yet, so it is
            // grabbed again until the middle of the 100 x 60 block, (50, 30), is black.
            page = test_support::settledGrab(view);
            return !page.isNull() && page.pixelColor(50, 30) == Qt::black;
        },
        20000));
    EXPECT_EQ(page.size(), QSize(320, 388));
    EXPECT_EQ(page.pixelColor(50, 30), QColor(Qt::black));
    EXPECT_EQ(page.pixelColor(200, 200), QColor(Qt::white));
}

TEST_F(WebViewTest, AMissingPageLeavesAnEmptyView) {
    for (const QUrl& url : {QUrl::fromLocalFile(dir.filePath(QStringLiteral("none.html"))),
                            QUrl::fromLocalFile(QString())}) {
        SCOPED_TRACE(url.toString().toStdString());
        WebView* view = makeView();
        QSignalSpy finished(view, &WebView::loadFinished);
        view->loadRequest({url});
        // The test expects no end signal for an empty URL and goes straight to the grab.
        if (!url.isEmpty()) {
            ASSERT_TRUE(finished.wait(30000));
        }
        const QImage page = test_support::settledGrab(view);
        ASSERT_FALSE(page.isNull());
        EXPECT_EQ(test_support::darkPixels(page, 250),
                  0);  // no error page, no text: nothing but white
        // Removed before the next round, so that two web views do not lie on top of each other in
        // the window.
        delete view;
    }
}

// The engine's processes that descend from this one.
int engineProcesses() {
    // Reads the state and parent of the processes under /proc, then follows the parents upwards
    // from each engine process. Engine processes started by another program are left out, since
    // their line of parents does not lead here.
    const QString self = QString::number(QCoreApplication::applicationPid());
    QHash<QString, QString> parentOf;
    QSet<QString> engine;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        // Skips entries that are not processes, and processes that ended after the listing was
        // made.
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QString text = QString::fromLatin1(stat.readAll());
        // A stat line reads like "42 (some name) S 7 ...". The name may itself hold spaces or
        // brackets, so the fields are taken after the last one: "S" is the state and "7" the
        // parent.
        const qsizetype close = text.lastIndexOf(QLatin1Char(')'));
        if (close < 0) continue;
        const QStringList fields = text.mid(close + 2).split(QLatin1Char(' '));
        if (fields.size() < 2 || fields[0] == QLatin1String("Z")) continue;  // zombies are gone
        parentOf.insert(pid, fields[1]);
        // Linux cuts process names to 15 characters, hence the shortened word.
        if (text.contains(QLatin1String("(QtWebEngineProc"))) engine.insert(pid);
    }
    int count = 0;
    for (const QString& pid : engine) {
        // Follows the whole chain, as an engine process may be the child of another engine
        // process. An unknown parent gives an empty string and ends the walk.
        for (QString p = parentOf.value(pid); !p.isEmpty() && p != QLatin1String("0");
             p = parentOf.value(p)) {
            if (p == self) {
                ++count;
                break;
            }
        }
    }
    return count;
}

TEST_F(WebViewTest, DeletingAViewEndsItsRenderer) {
    const QString path = writePage(QStringLiteral("p.html"), "<p>renderer</p>");
    WebView* first = makeView();
    QSignalSpy firstDone(first, &WebView::loadFinished);
    first->loadRequest({QUrl::fromLocalFile(path)});
    ASSERT_TRUE(firstDone.wait(30000));
    // The engine may run helper processes besides the renderer, so the later checks compare with
    // this count and not with a fixed number.
    const int withOne = engineProcesses();

    WebView* second = makeView();
    QSignalSpy secondDone(second, &WebView::loadFinished);
    second->loadRequest({QUrl::fromLocalFile(path)});
    ASSERT_TRUE(secondDone.wait(30000));
    // A renderer of its own.
    ASSERT_TRUE(QTest::qWaitFor([&] { return engineProcesses() > withOne; }, 10000));

    delete second;
    // Processes end some time after the view is deleted, so the count is polled. It must come back
    // to exactly the earlier value: the first view keeps its renderer.
    EXPECT_TRUE(QTest::qWaitFor([&] { return engineProcesses() == withOne; }, 10000))
        << engineProcesses() << " engine processes, " << withOne << " expected";
    delete first;
    // Only a drop is required, as helpers of the engine may stay alive after the last view.
    EXPECT_TRUE(QTest::qWaitFor([&] { return engineProcesses() < withOne; }, 10000));
}

}  // namespace
