/*
 * Fills in the record from which the platform starts the application; options and delegate go in
 * as functions, so no AppDelegate exists until makeDelegate is called.
 */
#include "AppDescriptor.h"

#include <memory>

#include "AppDelegate.h"
#include "AppSettings.h"

platform::ApplicationDescriptor appDescriptor() {
    platform::ApplicationDescriptor application;
    application.name = QStringLiteral("battery-estimator");
    application.displayName = QStringLiteral("Battery Estimator");
    application.version = QStringLiteral(BATTERY_VERSION);
    application.description =
        QStringLiteral("Estimates how long the battery lasts for everyday activities.");
    application.bundleName = QStringLiteral(BATTERY_BUNDLE_NAME);
    application.installedBundleDirectory = QStringLiteral(BATTERY_INSTALL_BUNDLE_DIR);
    application.addOptions = &AppSettings::addOptions;
    // Wrapped in a lambda to supply the second argument, the process-wide settings; readOptions'
    // error message passes through as the result.
    application.readOptions = [](const QCommandLineParser& parser) {
        return AppSettings::readOptions(parser, AppSettings::current());
    };
    application.makeDelegate = [] { return std::make_unique<AppDelegate>(); };
    return application;
}
