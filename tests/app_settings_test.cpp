#include <gtest/gtest.h>

#include <QCommandLineParser>

#include "AppSettings.h"

namespace {

// Parses `arguments` with only this application's options, as the platform's parser would.
QString readSettings(QStringList arguments, AppSettings& into) {
    QCommandLineParser parser;
    AppSettings::addOptions(parser);
    arguments.prepend(QStringLiteral("battery-estimator"));
    if (!parser.parse(arguments)) return parser.errorText();
    return AppSettings::readOptions(parser, into);
}

TEST(AppSettings, DefaultsStandWhenNothingIsGiven) {
    AppSettings settings;
    settings.serverBase = QStringLiteral("changed");
    EXPECT_EQ(readSettings({}, settings), QString());
    const AppSettings defaults;
    EXPECT_EQ(settings.serverBase, defaults.serverBase);
    EXPECT_EQ(settings.phoneAdKey, defaults.phoneAdKey);
    EXPECT_EQ(settings.padAdKey, defaults.padAdKey);
}

TEST(AppSettings, KeysMustBe32LowercaseHexDigits) {
    const QString good = QStringLiteral("0123456789abcdef0123456789abcdef");
    struct Case {
        QString option;
        QString key;
        bool accepted;
    };
    const Case cases[] = {
        {"--phone-ad-key", good, true},
        {"--pad-ad-key", good, true},
        {"--phone-ad-key", good.toUpper(), false},
        {"--pad-ad-key", good.left(31), false},
        {"--pad-ad-key", good + "0", false},
        {"--phone-ad-key", QString(good).replace(0, 1, "g"), false},
        {"--phone-ad-key", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.option + "=" + c.key).toStdString());
        AppSettings settings;
        const AppSettings before = settings;
        const QString error = readSettings({c.option + "=" + c.key}, settings);
        if (c.accepted) {
            EXPECT_EQ(error, QString());
            EXPECT_EQ(c.option == "--phone-ad-key" ? settings.phoneAdKey : settings.padAdKey,
                      c.key);
        } else {
            EXPECT_EQ(error,
                      QStringLiteral("%1 takes 32 lowercase hexadecimal digits.").arg(c.option));
            EXPECT_EQ(settings.phoneAdKey, before.phoneAdKey);
            EXPECT_EQ(settings.padAdKey, before.padAdKey);
        }
    }
}

TEST(AppSettings, ServerBaseLosesItsTrailingSlashes) {
    AppSettings settings;
    EXPECT_EQ(readSettings({"--server-base", "http://127.0.0.1:9/ads//"}, settings), QString());
    EXPECT_EQ(settings.serverBase, "http://127.0.0.1:9/ads");
}

}  // namespace
