/*
 * Fills the process's settings from the command line. The platform's options and the application's
 * go into one parser; the values are then checked one at a time and stored in the caller's
 * configuration. Errors and help come back in the result for the caller to show, since nothing
 * here prints or exits. A caller should look at both the error flag and the help text before using
 * the settings.
 */
#include "platform/Configuration.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QUrl>

namespace platform {

namespace {

// Qt's help names the program after argv[0] as typed, or "<executable_name>" before an
// application object exists; the help names it by its own name instead.
QString helpNaming(QString help, const QString& name) {
    // With "my-app" as name and "./build/app" as typed, "Usage: ./build/app [options]" has 11
    // characters replaced from position 7 and becomes "Usage: my-app [options]". Text that starts
    // otherwise is returned unchanged.
    const QString prefix = QStringLiteral("Usage: ");
    const QString shown = QCoreApplication::instance() != nullptr
                              ? QCoreApplication::arguments().value(0)
                              : QStringLiteral("<executable_name>");
    if (!name.isEmpty() && !shown.isEmpty() && help.startsWith(prefix + shown)) {
        help.replace(prefix.size(), shown.size(), name);
    }
    return help;
}

}  // namespace

Configuration& Configuration::current() {
    static Configuration configuration;
    return configuration;
}

Configuration::ParseResult Configuration::parse(const QStringList& arguments, Configuration& into,
                                                const ApplicationDescriptor& application) {
    QCommandLineParser parser;
    parser.setApplicationDescription(application.description);
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    const QCommandLineOption idiomOption(QStringLiteral("idiom"),
                                         QStringLiteral("Device layout to show: phone or pad."),
                                         QStringLiteral("phone|pad"), QStringLiteral("phone"));
    const QCommandLineOption machineOption(
        QStringLiteral("machine"),
        QStringLiteral("Machine identifier to use for the model name (default: uname's machine)."),
        QStringLiteral("identifier"));
    const QCommandLineOption adConfigOption(
        QStringLiteral("ad-config"),
        QStringLiteral("Address (http or https) of the banner configuration; default: the one "
                       "in the resource bundle."),
        QStringLiteral("url"));
    const QCommandLineOption scaleOption(
        QStringLiteral("scale"),
        QStringLiteral("Window pixels per point, from 0.25 to 4 (default: as large as fits the "
                       "screen, at most 1)."),
        QStringLiteral("factor"));
    parser.addOptions({idiomOption, machineOption, scaleOption, adConfigOption});
    // The application's options must be registered before parsing, or the parser would reject them
    // as unknown.
    if (application.addOptions) application.addOptions(parser);

    ParseResult result;
    // Unlike process(), parse() only reports failure. An unknown option therefore gives an error
    // even when --help is also present.
    if (!parser.parse(arguments)) {
        result.ok = false;
        result.error = parser.errorText();
        return result;
    }
    // Help and version return before any setting is written; help wins when both are asked for.
    if (parser.isSet(helpOption)) {
        result.helpText = helpNaming(parser.helpText(), application.name);
        return result;
    }
    if (parser.isSet(versionOption)) {
        result.helpText =
            application.name + QLatin1Char(' ') + application.version + QLatin1Char('\n');
        return result;
    }

    // Without --idiom this is the option's default, "phone", so the idiom is written on every
    // successful parse. Settings are stored as they pass, so a later error leaves the earlier ones
    // changed.
    const QString idiom = parser.value(idiomOption);
    if (idiom == QLatin1String("phone")) {
        into.idiom = UserInterfaceIdiom::Phone;
    } else if (idiom == QLatin1String("pad")) {
        into.idiom = UserInterfaceIdiom::Pad;
    } else {
        result.ok = false;
        result.error = QStringLiteral("--idiom takes phone or pad, not \"%1\".").arg(idiom);
        return result;
    }
    if (parser.isSet(scaleOption)) {
        bool number = false;
        const double scale = parser.value(scaleOption).toDouble(&number);
        // The range test is negated so that "nan", which converts but fails every comparison, is
        // refused too. "0.2" is refused as below 0.25, while 0.25 and 4 themselves pass.
        if (!number || !(scale >= 0.25 && scale <= 4.0)) {
            result.ok = false;
            result.error = QStringLiteral("--scale takes a number from 0.25 to 4, not \"%1\".")
                               .arg(parser.value(scaleOption));
            return result;
        }
        into.scale = scale;
    }
    if (parser.isSet(adConfigOption)) {
        // "example.com/ads" parses as a relative address with neither scheme nor host, so the
        // checks below refuse it.
        const QUrl url(parser.value(adConfigOption), QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        if (!url.isValid() || url.host().isEmpty() ||
            (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
            result.ok = false;
            result.error = QStringLiteral("--ad-config takes an http or https address.");
            return result;
        }
        into.adConfigurationUrl = url.toString();
    }
    // An empty string from the application means its options were accepted.
    if (application.readOptions) {
        if (QString error = application.readOptions(parser); !error.isEmpty()) {
            result.ok = false;
            result.error = std::move(error);
            return result;
        }
    }
    // This option has no default: when it is absent, an empty string is stored, which selects the
    // real machine name.
    into.machineIdentifier = parser.value(machineOption);
    return result;
}

}  // namespace platform
