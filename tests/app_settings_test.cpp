/*
 * Checks how command line options become AppSettings and which values are refused. Most tests go
 * through readSettings(), which returns an empty string on success and otherwise the message for
 * the user. For a refused value they compare the settings with a copy taken before, since a
 * mistake must leave them as they were. The last test starts the built program to see the same
 * message and the exit status from outside.
 */
#include <gtest/gtest.h>

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include "AppSettings.h"

namespace {

// Parses `arguments` with only this application's options, as the platform's parser would.
QString readSettings(QStringList arguments, AppSettings& into) {
    QCommandLineParser parser;
    AppSettings::addOptions(parser);
    // The parser takes the first entry as the program's name and does not read it as an option.
    arguments.prepend(QStringLiteral("battery-estimator"));
    // Parser mistakes and refused values come back the same way, so a caller only has to test for
    // an empty string.
    if (!parser.parse(arguments)) return parser.errorText();
    return AppSettings::readOptions(parser, into);
}

TEST(AppSettings, DefaultsStandWhenNothingIsGiven) {
    AppSettings settings;
    // A value other than the default shows that reading without options writes the defaults back
    // instead of leaving the old value.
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
    // Each refused key breaks one rule: capital letters, 31 digits, 33 digits, a letter beyond f,
    // and no digits at all.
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
        // Option and key are joined with an equals sign into one argument, so even the empty key
        // arrives as a value.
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
    // Both slashes must go, not just the last one.
    EXPECT_EQ(readSettings({"--server-base", "http://127.0.0.1:9/applications/zuvAds//"}, settings),
              QString());
    EXPECT_EQ(settings.serverBase, "http://127.0.0.1:9/applications/zuvAds");
}

TEST(AppSettings, TheServerBaseIsAWebAddressOfTheOffersPath) {
    struct Case {
        const char* value;
        bool accepted;
    };
    // Only http and https pass, with or without a port. The others lack a scheme or a host, use
    // another scheme, change or extend the path, add a query or a fragment, or contain a space.
    const Case cases[] = {
        {"http://127.0.0.1:8080/applications/zuvAds", true},
        {"https://ads.example.org/applications/zuvAds", true},
        {"127.0.0.1/applications/zuvAds", false},
        {"file:///applications/zuvAds", false},
        {"ftp://127.0.0.1/applications/zuvAds", false},
        {"http:///applications/zuvAds", false},
        {"http://127.0.0.1/applications/zuvAds/more", false},
        {"http://127.0.0.1/other", false},
        {"http://127.0.0.1/applications/zuvAds?x=1", false},
        {"http://127.0.0.1/applications/zuvAds#top", false},
        {"http://127.0.0.1/applications/zuv Ads", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        AppSettings settings;
        const AppSettings before = settings;
        const QString error = readSettings({"--server-base", c.value}, settings);
        if (c.accepted) {
            EXPECT_EQ(error, QString());
            EXPECT_EQ(settings.serverBase, c.value);
        } else {
            // The message repeats the value exactly as it was given; for the empty one it ends in
            // two quotation marks with nothing between.
            EXPECT_EQ(error, QStringLiteral("--server-base takes an http or https address ending "
                                            "in /applications/zuvAds, not \"%1\".")
                                 .arg(c.value));
            EXPECT_EQ(settings.serverBase, before.serverBase);
        }
    }
}

// The program itself: a wrong server base is said plainly and ends with status 2.
TEST(AppSettings, TheProgramRefusesAWrongServerBase) {
    // With no trailing slash in the macro, dir() is the directory that holds the bundle, so the
    // program is looked for beside it.
    const QString program = QFileInfo(QStringLiteral(TEST_BUNDLE_DIR))
                                .dir()
                                .filePath(QStringLiteral("battery-estimator"));
    if (!QFileInfo(program).isExecutable()) GTEST_SKIP() << "the program is not built";
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Without this a machine with no display could end the program for another reason than the
    // wrong address.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.start(program, {QStringLiteral("--server-base"), QStringLiteral("file:///etc")});
    // The exit code means nothing while the process still runs, so a timeout has to end the test
    // here.
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 2);
    EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
    // Looks for the message anywhere in the error output, so other lines printed there do not
    // matter.
    EXPECT_TRUE(process.readAllStandardError().contains(
        "--server-base takes an http or https address ending in /applications/zuvAds, not "
        "\"file:///etc\".\nTry --help."));
}

}  // namespace
