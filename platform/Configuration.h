#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace platform {

enum class UserInterfaceIdiom { Phone, Pad };

// The process's configuration, from the command line with defaults.
struct Configuration {
    UserInterfaceIdiom idiom = UserInterfaceIdiom::Phone;
    QString machineIdentifier;  // empty: the real one (uname's machine field)
    double scale = 0.0;         // window pixels per point; 0: as large as fits the screen
    QString serverBase = QStringLiteral("http://localhost:8080/applications/zuvAds");
    QString phoneAdKey = QStringLiteral("00000000000000000000000000000000");
    QString padAdKey = QStringLiteral("00000000000000000000000000000000");

    static Configuration& current();

    // Parses `arguments` (argv[0] first). On an error, `error` holds a message for the user;
    // `helpText` is set when --help or --version was asked for.
    struct ParseResult {
        bool ok = true;
        QString error;
        QString helpText;
    };
    static ParseResult parse(const QStringList& arguments, Configuration& into);
};

}  // namespace platform
