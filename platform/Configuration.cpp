#include "platform/Configuration.h"

#include <QCommandLineParser>
#include <QRegularExpression>

namespace platform {

Configuration& Configuration::current() {
    static Configuration configuration;
    return configuration;
}

Configuration::ParseResult Configuration::parse(const QStringList& arguments, Configuration& into) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Estimates how long the battery lasts for everyday activities."));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    const QCommandLineOption idiomOption(QStringLiteral("idiom"),
                                         QStringLiteral("Device layout to show: phone or pad."),
                                         QStringLiteral("phone|pad"), QStringLiteral("phone"));
    const QCommandLineOption machineOption(
        QStringLiteral("machine"),
        QStringLiteral("Machine identifier to use for the model name (default: uname's machine)."),
        QStringLiteral("identifier"));
    const QCommandLineOption serverOption(
        QStringLiteral("server-base"),
        QStringLiteral("Base address of the cross-promotion server (no trailing slash)."),
        QStringLiteral("url"), into.serverBase);
    const QCommandLineOption phoneKeyOption(
        QStringLiteral("phone-ad-key"),
        QStringLiteral("Ad-mediation application key for phones (32 hex digits)."),
        QStringLiteral("key"), into.phoneAdKey);
    const QCommandLineOption padKeyOption(
        QStringLiteral("pad-ad-key"),
        QStringLiteral("Ad-mediation application key for tablets (32 hex digits)."),
        QStringLiteral("key"), into.padAdKey);
    const QCommandLineOption scaleOption(
        QStringLiteral("scale"),
        QStringLiteral("Window pixels per point, from 0.25 to 4 (default: as large as fits the "
                       "screen, at most 1)."),
        QStringLiteral("factor"));
    parser.addOptions(
        {idiomOption, machineOption, scaleOption, serverOption, phoneKeyOption, padKeyOption});

    ParseResult result;
    if (!parser.parse(arguments)) {
        result.ok = false;
        result.error = parser.errorText();
        return result;
    }
    if (parser.isSet(helpOption) || parser.isSet(versionOption)) {
        result.helpText = parser.isSet(helpOption) ? parser.helpText()
                                                   : QStringLiteral("battery-estimator 1.0.0\n");
        return result;
    }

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
        if (!number || !(scale >= 0.25 && scale <= 4.0)) {
            result.ok = false;
            result.error = QStringLiteral("--scale takes a number from 0.25 to 4, not \"%1\".")
                               .arg(parser.value(scaleOption));
            return result;
        }
        into.scale = scale;
    }

    static const QRegularExpression adKey(QStringLiteral("^[0-9a-f]{32}$"));
    for (const auto& [option, field] :
         {std::pair{&phoneKeyOption, &into.phoneAdKey}, std::pair{&padKeyOption, &into.padAdKey}}) {
        const QString key = parser.value(*option);
        if (!adKey.match(key).hasMatch()) {
            result.ok = false;
            result.error = QStringLiteral("--%1 takes 32 lowercase hexadecimal digits.")
                               .arg(option->names().front());
            return result;
        }
        *field = key;
    }
    into.machineIdentifier = parser.value(machineOption);
    into.serverBase = parser.value(serverOption);
    while (into.serverBase.endsWith(QLatin1Char('/'))) into.serverBase.chop(1);
    return result;
}

}  // namespace platform
