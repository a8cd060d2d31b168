#pragma once

#include "platform/ApplicationDescriptor.h"

// What this application hands the platform at start: its names and version, its resource
// bundle, its settings' command-line options (read into AppSettings::current()) and its
// delegate, an AppDelegate.
platform::ApplicationDescriptor appDescriptor();
