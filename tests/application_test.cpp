/*
 * Checks the application's life cycle from launch to termination, both inside this process and by
 * starting the built program. RecordingDelegate writes a word for each callback into a log owned
 * by the test, and the tests compare the whole log, so order and repetition count. LifeCycleTest
 * starts from an application that is already active and moves it by window state and by Qt's state
 * signal. The ApplicationMain tests run applicationMain() from start to end and read the log and
 * the delegate's static fields afterwards, because the delegate is gone by then.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>
#include <QtTest/QTest>
#include <memory>

#include "platform/Application.h"
#include "platform/Device.h"
#include "platform/Screen.h"
#include "platform/Window.h"

using namespace platform;

namespace {

// Writes each callback into a log; makes its window on launch, as the real delegate does.
class RecordingDelegate : public ApplicationDelegate {
public:
    // The log is kept by reference and must outlive the delegate. With quitAfterLaunch the
    // delegate ends the event loop itself, so applicationMain() returns to the test.
    explicit RecordingDelegate(std::vector<std::string>& log, bool quitAfterLaunch = false)
        : log_(log), quitAfterLaunch_(quitAfterLaunch) {}

    bool applicationDidFinishLaunchingWithOptions(Application* application,
                                                  const QVariantMap& options) override {
        log_.push_back("launch");
        // A loop level above zero means that an event loop is already running when the launch is
        // called.
        launchedInsideLoop = QThread::currentThread()->loopLevel() > 0;
        sharedWasThis = Application::sharedApplication() == application;
        optionsWereEmpty = options.isEmpty();
        // Without a main screen the bounds are an empty rectangle instead of a null pointer being
        // followed.
        const Rect bounds = Screen::mainScreen() ? Screen::mainScreen()->bounds() : Rect{};
        window_ = std::make_unique<Window>(bounds);
        window_->makeKeyAndVisible();
        // Read after the window is shown, so the size includes the scale that was applied to the
        // bounds.
        windowSize = window_->size();
        idiom = Device::currentDevice().userInterfaceIdiom();
        machine = Device::currentDevice().machineIdentifier();
        // The zero timer fires on a later pass of the loop, so the launch can return and "active"
        // can be logged before the loop ends.
        if (quitAfterLaunch_) QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        return true;
    }
    void applicationWillResignActive(Application*) override { log_.push_back("resign"); }
    void applicationDidEnterBackground(Application*) override { log_.push_back("background"); }
    void applicationWillEnterForeground(Application*) override { log_.push_back("foreground"); }
    void applicationDidBecomeActive(Application*) override { log_.push_back("active"); }
    void applicationWillTerminate(Application*) override { log_.push_back("terminate"); }
    Window* window() const override { return window_.get(); }

    // What the launch saw, for tests that lose the delegate when the loop ends.
    static inline bool launchedInsideLoop = false;
    static inline bool sharedWasThis = false;
    static inline bool optionsWereEmpty = false;
    static inline QSize windowSize;
    static inline UserInterfaceIdiom idiom = UserInterfaceIdiom::Phone;
    static inline QString machine;

private:
    std::vector<std::string>& log_;
    bool quitAfterLaunch_;
    std::unique_ptr<Window> window_;
};

using Log = std::vector<std::string>;

// Each test begins with a launched application, an exposed window and an empty log, so the log
// holds only what the test itself causes.
class LifeCycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        Screen::setMainScreenBounds({0, 0, 320, 480});
        auto delegate = std::make_unique<RecordingDelegate>(log);
        application = std::make_unique<Application>(std::move(delegate), QVariantMap{});
        application->finishLaunching();
        application->finishLaunching();  // a second call sends nothing
        window = application->delegate()->window();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        // Drops the entries of the launch, which have a test of their own.
        log.clear();
    }
    // Only the signal is emitted; the state that Qt itself keeps does not change. The application
    // must therefore act on the value the signal carries.
    static void desktopState(Qt::ApplicationState state) {
        // What the platform reports when the desktop moves focus away or back.
        Q_EMIT qApp->applicationStateChanged(state);
    }

    // Declared before the application and so destroyed after it: the delegate keeps a reference to
    // this log until it is gone.
    Log log;
    std::unique_ptr<Application> application;
    // Belongs to the delegate and is valid only as long as the application is.
    Window* window = nullptr;
};

TEST_F(LifeCycleTest, MinimisingAndRestoringMapToBackgroundAndForeground) {
    // The log is read straight after the call, so both callbacks must be sent before
    // showMinimized() returns.
    window->showMinimized();
    EXPECT_EQ(log, (Log{"resign", "background"}));
    EXPECT_EQ(application->state(), Application::State::Background);
    desktopState(Qt::ApplicationActive);  // focus alone does not bring a minimised app back
    desktopState(Qt::ApplicationInactive);
    EXPECT_EQ(log, (Log{"resign", "background"}));
    // Restoring the window is enough for both steps; no focus signal is sent here.
    window->showNormal();
    EXPECT_EQ(log, (Log{"resign", "background", "foreground", "active"}));
    EXPECT_EQ(application->state(), Application::State::Active);
}

TEST_F(LifeCycleTest, FocusChangesMapToResignAndBecomeActiveOnce) {
    desktopState(Qt::ApplicationInactive);
    // A repeated state adds nothing: four signals leave two entries.
    desktopState(Qt::ApplicationInactive);
    desktopState(Qt::ApplicationActive);
    desktopState(Qt::ApplicationActive);
    EXPECT_EQ(log, (Log{"resign", "active"}));
}

TEST_F(LifeCycleTest, TerminateIsSentOnce) {
    application->terminate();
    application->terminate();
    // Minimising after termination must not log a resign or a background entry.
    window->showMinimized();
    EXPECT_EQ(log, (Log{"terminate"}));
}

TEST(Application, LaunchSendsNothingBeforeFinishingAndNoForeground) {
    Log log;
    Application application(std::make_unique<RecordingDelegate>(log), QVariantMap{});
    EXPECT_EQ(Application::sharedApplication(), &application);
    // These three calls come before the launch has finished, so each must be dropped and not kept
    // for later.
    application.enterForeground();
    application.becomeActive();
    application.terminate();
    EXPECT_TRUE(log.empty());
    application.finishLaunching();
    // The first activation follows the launch directly, with no "foreground" before it, since the
    // application was never in the background.
    EXPECT_EQ(log, (Log{"launch", "active"}));
}

// applicationMain on the test's own QApplication: the delegate quits right after launching.
int runMain(QStringList arguments, Log& log) {
    arguments.prepend(QStringLiteral("battery-estimator"));
    // The argv entries point into these byte arrays. They are all stored before the first pointer
    // is taken, and they live until applicationMain() has returned.
    std::vector<QByteArray> storage;
    for (const QString& a : arguments) storage.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& a : storage) argv.push_back(a.data());
    // The closing null that C expects at the end of argv; it is not counted in the number passed
    // below.
    argv.push_back(nullptr);
    ApplicationDescriptor application;
    application.name = QStringLiteral("battery-estimator");
    application.version = QStringLiteral("1.0.0");
    // A factory instead of a finished delegate, so that help, version and mistakes can end the run
    // before one exists.
    application.makeDelegate = [&log] { return std::make_unique<RecordingDelegate>(log, true); };
    return applicationMain(static_cast<int>(storage.size()), argv.data(), application);
}

TEST(ApplicationMain, LaunchesOnceInsideTheLoopWithTheIdiomsScreen) {
    struct Case {
        QStringList arguments;
        UserInterfaceIdiom idiom;
        QSize window;
    };
    // Without --scale the window is as large as fits the desktop's screen, at most 1:1.
    const QSize available = QGuiApplication::primaryScreen()->availableGeometry().size();
    // The expected size comes from the same scaleToFit() the window offers, so the cases hold on a
    // desktop of whatever size.
    const auto fitted = [&](int width, int height) {
        const qreal scale =
            Window::scaleToFit({static_cast<float>(width), static_cast<float>(height)}, available);
        return QSize(qRound(width * scale), qRound(height * scale));
    };
    // The cases use both ways of writing a value, with a space and with an equals sign. A given
    // scale replaces the fitting: 0.5 turns 320 by 480 into 160 by 240, and 1 keeps the pad at 768
    // by 1024 even on a smaller desktop.
    const Case cases[] = {
        {{}, UserInterfaceIdiom::Phone, fitted(320, 480)},
        {{"--idiom", "pad", "--machine", "iPad2,1"}, UserInterfaceIdiom::Pad, fitted(768, 1024)},
        {{"--idiom=phone", "--machine", "iPhone4,1"}, UserInterfaceIdiom::Phone, fitted(320, 480)},
        {{"--idiom", "pad", "--scale", "1"}, UserInterfaceIdiom::Pad, {768, 1024}},
        {{"--scale", "0.5"}, UserInterfaceIdiom::Phone, {160, 240}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        Log log;
        EXPECT_EQ(runMain(c.arguments, log), 0);
        // Comparing the log first also guards the static fields below: they keep the values of an
        // earlier case if a run never launches.
        EXPECT_EQ(log, (Log{"launch", "active", "terminate"}));
        EXPECT_TRUE(RecordingDelegate::launchedInsideLoop);
        EXPECT_TRUE(RecordingDelegate::sharedWasThis);
        EXPECT_TRUE(RecordingDelegate::optionsWereEmpty);
        EXPECT_EQ(RecordingDelegate::idiom, c.idiom);
        EXPECT_EQ(RecordingDelegate::windowSize, c.window);
        // The expected name is the argument after the option. Cases without the option skip the
        // check, as the name then depends on the default.
        const qsizetype machineAt = c.arguments.indexOf(QStringLiteral("--machine"));
        if (machineAt >= 0) {
            EXPECT_EQ(RecordingDelegate::machine, c.arguments[machineAt + 1]);
        }
        // Each run has to clear the shared pointer, since the next case starts another application
        // in the same process.
        EXPECT_EQ(Application::sharedApplication(), nullptr);
    }
}

TEST(ApplicationMain, HelpVersionAndMistakesStopBeforeTheDelegate) {
    struct Case {
        QStringList arguments;
        int status;
        const char* out;
        const char* err;
    };
    const Case cases[] = {
        {{"--help"}, 0, "--idiom", ""},
        {{"--version"}, 0, "1.0.0", ""},
        {{"--idiom", "watch"}, 2, "", "Try --help."},
        {{"--no-such-option"}, 2, "", "Try --help."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        Log log;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int status = runMain(c.arguments, log);
        // Both captures are ended before the first check, so that the message of a failing check
        // reaches the real output.
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, c.status);
        // An empty expected text is found in whatever was printed, so it checks nothing here. That
        // mistakes leave standard output empty is checked separately below.
        EXPECT_NE(out.find(c.out), std::string::npos) << out;
        EXPECT_NE(err.find(c.err), std::string::npos) << err;
        if (c.status != 0) {
            EXPECT_TRUE(out.empty());
        }
        EXPECT_TRUE(log.empty());
    }
}

// The real program without any display: one sentence and status 1 instead of Qt's abort, and
// its help and version under its own name.
TEST(ApplicationMain, WithoutADisplayTheProgramSaysSo) {
    const QString program = QFileInfo(QStringLiteral(TEST_BUNDLE_DIR))
                                .dir()
                                .filePath(QStringLiteral("battery-estimator"));
    if (!QFileInfo(program).isExecutable()) GTEST_SKIP() << "the program is not built";
    // All three variables must go: the first could select a platform that needs no display, and
    // the other two name a display to connect to.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(name));
    struct Case {
        QStringList arguments;
        int status;
        // Only the start of the output is compared, since the help goes on after its usage line.
        std::string outStart;
        std::string err;
    };
    const Case cases[] = {
        {{},
         1,
         "",
         "battery-estimator: no display found; set DISPLAY or WAYLAND_DISPLAY, or run with "
         "QT_QPA_PLATFORM=offscreen.\n"},
        {{"--help"}, 0, "Usage: battery-estimator [options]\n", ""},
        {{"--version"}, 0, "battery-estimator 1.0.0\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(program, c.arguments);
        // A program that hangs without a display fails here after 30 seconds instead of holding up
        // the run.
        ASSERT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitCode(), c.status);
        const std::string out = process.readAllStandardOutput().toStdString();
        EXPECT_EQ(out.substr(0, c.outStart.size()), c.outStart);
        // The error text is compared in full only for the missing display; for help and version
        // the status and the output are what count.
        if (c.status == 1) {
            EXPECT_EQ(process.readAllStandardError().toStdString(), c.err);
        }
    }
}

}  // namespace
