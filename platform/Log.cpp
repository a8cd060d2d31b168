/*
 * Puts the local date and time, to the millisecond, before each message and hands the line to the
 * installed sink or, when that is empty, to standard error.
 */
#include "platform/Log.h"

#include <QDateTime>
#include <cstdio>
#include <utility>

namespace platform {

namespace {
LogSink& logSink() {
    static LogSink sink;
    return sink;
}
}  // namespace

void log(const QString& message) {
    const QString line =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz ")) + message;
    if (const LogSink& sink = logSink()) {
        sink(line);
        return;
    }
    // Only this path adds the newline; a sink gets the line without one.
    const QByteArray bytes = line.toLocal8Bit() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

LogSink setLogSink(LogSink sink) {
    return std::exchange(logSink(), std::move(sink));
}

}  // namespace platform
