#pragma once

#include <QString>
#include <QStringList>

#include "platform/ApplicationDescriptor.h"

namespace platform {

enum class UserInterfaceIdiom { Phone, Pad };

// The platform's part of the process's configuration, from the command line with defaults.
// The application's own settings are its own; it reads them through its descriptor.
struct Configuration {
    UserInterfaceIdiom idiom = UserInterfaceIdiom::Phone;
    QString machineIdentifier;  // empty: the real one (uname's machine field)
    double scale = 0.0;         // window pixels per point; 0: as large as fits the screen
    // Where the ad-mediation banner view fetches its configuration (http or https); empty: the
    // document in the main bundle.
    QString adConfigurationUrl;

    static Configuration& current();

    // Parses `arguments` (argv[0] first) with the platform's options and `application`'s. On an
    // error, `error` holds a message for the user; `helpText` is set when --help or --version
    // was asked for.
    struct ParseResult {
        bool ok = true;
        QString error;
        QString helpText;
    };
    static ParseResult parse(const QStringList& arguments, Configuration& into,
                             const ApplicationDescriptor& application);
};

}  // namespace platform
