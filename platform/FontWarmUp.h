#pragma once

#include <thread>

namespace platform {

// Reads the system's fonts into Qt's font database on a thread of its own, so that the main
// thread can build the first screen meanwhile instead of waiting for fontconfig at the first
// text it draws. The database is shared and locked; whoever needs it first waits for the rest.
// Start it once the application object exists; it is joined when the returned thread goes, which
// must be before the application object goes.
std::jthread startFontWarmUp();

}  // namespace platform
