#include "AppSettings.h"

#include <QCommandLineParser>
#include <QRegularExpression>
#include <utility>

namespace {

const QString serverBaseName = QStringLiteral("server-base");
const QString phoneAdKeyName = QStringLiteral("phone-ad-key");
const QString padAdKeyName = QStringLiteral("pad-ad-key");

}  // namespace

AppSettings& AppSettings::current() {
    static AppSettings settings;
    return settings;
}

void AppSettings::addOptions(QCommandLineParser& parser) {
    const AppSettings defaults;
    parser.addOptions({
        QCommandLineOption(
            serverBaseName,
            QStringLiteral("Base address of the cross-promotion server (no trailing slash)."),
            QStringLiteral("url"), defaults.serverBase),
        QCommandLineOption(
            phoneAdKeyName,
            QStringLiteral("Ad-mediation application key for phones (32 hex digits)."),
            QStringLiteral("key"), defaults.phoneAdKey),
        QCommandLineOption(
            padAdKeyName,
            QStringLiteral("Ad-mediation application key for tablets (32 hex digits)."),
            QStringLiteral("key"), defaults.padAdKey),
    });
}

QString AppSettings::readOptions(const QCommandLineParser& parser, AppSettings& into) {
    AppSettings read;
    static const QRegularExpression adKey(QStringLiteral("^[0-9a-f]{32}$"));
    for (const auto& [name, field] :
         {std::pair{&phoneAdKeyName, &read.phoneAdKey}, std::pair{&padAdKeyName, &read.padAdKey}}) {
        const QString key = parser.value(*name);
        if (!adKey.match(key).hasMatch()) {
            return QStringLiteral("--%1 takes 32 lowercase hexadecimal digits.").arg(*name);
        }
        *field = key;
    }
    read.serverBase = parser.value(serverBaseName);
    while (read.serverBase.endsWith(QLatin1Char('/'))) read.serverBase.chop(1);
    into = std::move(read);
    return {};
}
