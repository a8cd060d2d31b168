#pragma once

#include <QString>
#include <functional>

namespace platform {

// The platform log: one timestamped line per call, on standard error.
void log(const QString& message);

// Where log lines go instead of standard error; an empty sink means standard error.
using LogSink = std::function<void(const QString& line)>;

// Sends log lines to `sink` (empty: standard error again) and returns the sink it replaces, so
// that a caller can put it back; for tests.
LogSink setLogSink(LogSink sink);

}  // namespace platform
