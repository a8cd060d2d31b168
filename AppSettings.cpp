/*
 * Defines the command-line options, checks their values and keeps the accepted set for the
 * process. addOptions has to run before the parser parses, and readOptions afterwards, with the
 * same option names. AdViewController later takes its key from current(), and AdsView its server
 * base.
 */
#include "AppSettings.h"

#include <QCommandLineParser>
#include <QRegularExpression>
#include <QUrl>
#include <utility>

namespace {

const QString serverBaseName = QStringLiteral("server-base");
const QString phoneAdKeyName = QStringLiteral("phone-ad-key");
const QString padAdKeyName = QStringLiteral("pad-ad-key");

// The cross-promotion server's base: an http or https address whose path is the protocol's
// "/applications/zuvAds", without query or fragment, since the requests append to it.
bool isServerBase(const QString& text) {
    // Strict mode makes a malformed address invalid instead of repairing it.
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty() && url.path() == QLatin1String("/applications/zuvAds") &&
           !url.hasQuery() && !url.hasFragment();
}

}  // namespace

// Built on first use. Callers share one mutable object, so a change shows in the next read.
AppSettings& AppSettings::current() {
    static AppSettings settings;
    return settings;
}

void AppSettings::addOptions(QCommandLineParser& parser) {
    const AppSettings defaults;
    parser.addOptions({
        QCommandLineOption(
            serverBaseName,
            QStringLiteral("Base address of the cross-promotion server: http or https, ending in "
                           "/applications/zuvAds."),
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
    // Each pair ties an option name to its field in `read`, so one loop checks and stores both
    // keys.
    for (const auto& [name, field] :
         {std::pair{&phoneAdKeyName, &read.phoneAdKey}, std::pair{&padAdKeyName, &read.padAdKey}}) {
        const QString key = parser.value(*name);
        if (!adKey.match(key).hasMatch()) {
            return QStringLiteral("--%1 takes 32 lowercase hexadecimal digits.").arg(*name);
        }
        *field = key;
    }
    // Trailing slashes are dropped before the check, which wants the exact path: ".../zuvAds//"
    // becomes ".../zuvAds". AdsView adds its own slash when it appends a page such as "/ads.php".
    read.serverBase = parser.value(serverBaseName);
    while (read.serverBase.endsWith(QLatin1Char('/'))) read.serverBase.chop(1);
    if (!isServerBase(read.serverBase)) {
        return QStringLiteral(
                   "--%1 takes an http or https address ending in /applications/zuvAds, "
                   "not \"%2\".")
            .arg(serverBaseName, parser.value(serverBaseName));
    }
    // Reached only after all three values pass; it replaces the whole of `into`, not single
    // fields.
    into = std::move(read);
    return {};
}
