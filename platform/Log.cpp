#include "platform/Log.h"

#include <QDateTime>
#include <cstdio>

namespace platform {

namespace {
void (*logSink)(const QString&) = nullptr;
}

void log(const QString& message) {
    const QString line =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz ")) + message;
    if (logSink) {
        logSink(line);
        return;
    }
    const QByteArray bytes = line.toLocal8Bit() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

void setLogSink(void (*sink)(const QString& line)) {
    logSink = sink;
}

}  // namespace platform
