#pragma once

#include <QString>

class QCommandLineParser;

// This application's own settings, from its command-line options with defaults: where the
// cross-promotion server lies and the ad-mediation keys of each idiom.
struct AppSettings {
    QString serverBase = QStringLiteral("http://localhost:8080/applications/zuvAds");
    QString phoneAdKey = QStringLiteral("00000000000000000000000000000000");
    QString padAdKey = QStringLiteral("00000000000000000000000000000000");

    // The settings of the running process (the defaults until the command line is read).
    static AppSettings& current();

    // Adds --server-base, --phone-ad-key and --pad-ad-key to `parser`, with the defaults above.
    static void addOptions(QCommandLineParser& parser);
    // Reads those options from a parsed `parser` into `into`. Returns a message for the user
    // when a value is wrong (and leaves `into` unchanged), else an empty string.
    static QString readOptions(const QCommandLineParser& parser, AppSettings& into);
};
