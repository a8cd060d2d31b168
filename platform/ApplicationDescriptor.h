#pragma once

#include <QString>
#include <functional>
#include <memory>

class QCommandLineParser;

namespace platform {

class ApplicationDelegate;

using DelegateFactory = std::function<std::unique_ptr<ApplicationDelegate>()>;

// What an application tells the platform about itself when it starts: its names, where its
// resource bundle lies, its own command-line settings and how to make its delegate. The
// platform knows nothing of any particular application beyond this.
struct ApplicationDescriptor {
    QString name;         // the program's name, as typed: help, version, messages
    QString displayName;  // shown in window titles
    QString version;
    QString description;  // the opening line of --help

    // The resource bundle: a folder beside the binary in the build tree, else one under the
    // install prefix (a path relative to it, such as "share/name").
    QString bundleName;
    QString installedBundleDirectory;

    // The application's own options, added after the platform's. After a successful parse,
    // `readOptions` takes their values and returns a message for the user when one is wrong
    // (an empty string when all are good).
    std::function<void(QCommandLineParser& parser)> addOptions;
    std::function<QString(const QCommandLineParser& parser)> readOptions;

    DelegateFactory makeDelegate;
};

// Makes `application` the running program's identity: its name, version and display name.
void adoptIdentity(const ApplicationDescriptor& application);

}  // namespace platform
