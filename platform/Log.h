#pragma once

#include <QString>

namespace platform {

// The platform log: one timestamped line per call, on standard error.
void log(const QString& message);

// Sends log lines to `sink` instead (null restores standard error); for tests.
void setLogSink(void (*sink)(const QString& line));

}  // namespace platform
