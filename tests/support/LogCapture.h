#pragma once

#include <QString>
#include <QStringList>

#include "platform/Log.h"

namespace test_support {

// Captures the platform log for as long as it lives, then puts back whatever sink was there
// before; so a failed assertion, which leaves the test early, never leaves the log captured.
class LogCapture {
public:
    LogCapture()
        : previous_(platform::setLogSink([this](const QString& line) { lines_ << line; })) {}
    ~LogCapture() { platform::setLogSink(std::move(previous_)); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const QStringList& lines() const { return lines_; }
    // Whether some captured line contains `part`.
    bool contains(const QString& part) const {
        for (const QString& line : lines_)
            if (line.contains(part)) return true;
        return false;
    }
    void clear() { lines_.clear(); }

private:
    QStringList lines_;
    platform::LogSink previous_;
};

}  // namespace test_support
