#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <optional>

#include "platform/Application.h"
#include "platform/Bundle.h"
#include "platform/Configuration.h"
#include "platform/Device.h"
#include "platform/FontWarmUp.h"
#include "platform/Screen.h"
#include "platform/WebView.h"
#include "platform/Window.h"

namespace platform {

namespace {

QStringList argumentList(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// Without a display Qt aborts in its constructor; say what to do instead.
bool displayAvailable(const QStringList& arguments) {
    return qEnvironmentVariableIsSet("QT_QPA_PLATFORM") ||
           !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           arguments.contains(QStringLiteral("-platform"));
}

void print(FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// Prints help, version or an error. Returns the exit status when the program should stop.
std::optional<int> reportParse(const Configuration::ParseResult& result) {
    if (!result.ok) {
        print(stderr, result.error + QStringLiteral("\nTry --help.\n"));
        return 2;
    }
    if (!result.helpText.isEmpty()) {
        print(stdout, result.helpText);
        return 0;
    }
    return std::nullopt;
}

Rect screenBoundsFor(UserInterfaceIdiom idiom) {
    return idiom == UserInterfaceIdiom::Pad ? Rect{0, 0, 768, 1024} : Rect{0, 0, 320, 480};
}

}  // namespace

int applicationMain(int argc, char* argv[], const ApplicationDescriptor& application) {
    std::optional<QApplication> ownApplication;
    // Fonts are read meanwhile; gone before the application object.
    std::optional<FontWarmUp> fontWarmUp;
    if (QCoreApplication::instance() == nullptr) {
        const QStringList rawArguments = argumentList(argc, argv);
        if (!displayAvailable(rawArguments)) {
            // Help, version and mistakes on the command line still get their answer.
            Configuration scratch;
            if (auto status =
                    reportParse(Configuration::parse(rawArguments, scratch, application))) {
                return *status;
            }
            print(stderr, application.name + QStringLiteral(": no display found; set DISPLAY or "
                                                            "WAYLAND_DISPLAY, or run with "
                                                            "QT_QPA_PLATFORM=offscreen.\n"));
            return 1;
        }
        prepareForWebViews();  // before the application object, or the engine crashes later
        fontWarmUp.emplace();
        ownApplication.emplace(argc, argv);  // takes Qt's own options out of argv
        adoptIdentity(application);
        Bundle::locateMainBundle(application);
    }

    Configuration configuration;
    if (auto status = reportParse(
            Configuration::parse(argumentList(argc, argv), configuration, application))) {
        return *status;
    }
    Configuration::current() = configuration;

    if (!fontWarmUp) fontWarmUp.emplace();
    fontWarmUp->applicationReady();

    Device& device = Device::currentDevice();
    device.setUserInterfaceIdiom(configuration.idiom);
    if (!configuration.machineIdentifier.isEmpty()) {
        device.setMachineIdentifier(configuration.machineIdentifier);
    }
    Screen::setMainScreenBounds(screenBoundsFor(configuration.idiom));
    Window::setInitialScale(configuration.scale > 0.0 ? configuration.scale : Window::fitScale);
    // Windows made after the loop (in tests, by the next program run in the process) start at
    // the default scale again.
    struct DefaultScaleAfterwards {
        ~DefaultScaleAfterwards() { Window::setInitialScale(1.0); }
    } defaultScaleAfterwards;

    Application running(application.makeDelegate(), QVariantMap{});
    // Launching finishes on the loop's first pass, as on the phone.
    QTimer::singleShot(0, &running, [&running] { running.finishLaunching(); });
    return QCoreApplication::exec();
}

}  // namespace platform
