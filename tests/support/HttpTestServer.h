#pragma once

// A scripted HTTP server on 127.0.0.1 for tests and benchmarks. Each request is parsed up to the
// end of its headers, recorded, and answered by running the script that the handler returns:
// writes, pauses, then a close or a reset. It runs on the main loop, like the code under test.
// Header-only, so the benchmarks can use it without the test support library.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace test_support {

struct HttpStep {
    enum class Kind { Write, Pause, Close, Reset };
    Kind kind = Kind::Write;
    QByteArray bytes;
    int milliseconds = 0;

    static HttpStep write(QByteArray bytes) { return {Kind::Write, std::move(bytes), 0}; }
    static HttpStep pause(int milliseconds) { return {Kind::Pause, {}, milliseconds}; }
    // Closes after what was written has gone out.
    static HttpStep close() { return {Kind::Close, {}, 0}; }
    // Drops the connection at once.
    static HttpStep reset() { return {Kind::Reset, {}, 0}; }
};
using HttpScript = std::vector<HttpStep>;

struct HttpRequestRecord {
    QByteArray method;
    QByteArray target;  // as sent: path and query, still percent-encoded
    QList<QByteArray> headerLines;
};

class HttpTestServer {
public:
    using Handler = std::function<HttpScript(const HttpRequestRecord&)>;
    using Clock = std::chrono::steady_clock;

    explicit HttpTestServer(Handler handler = {}) : handler_(std::move(handler)) {
        server_ = std::make_unique<QTcpServer>();
        server_->listen(QHostAddress::LocalHost, 0);
        QObject::connect(server_.get(), &QTcpServer::newConnection, server_.get(),
                         [this] { acceptConnections(); });
    }

    void setHandler(Handler handler) { handler_ = std::move(handler); }
    quint16 port() const { return server_->serverPort(); }
    QString url(const QString& pathAndQuery) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(pathAndQuery);
    }
    const std::vector<HttpRequestRecord>& requests() const { return requests_; }

    // Called when the last write of a script has been handed to the system.
    void setLastByteWrittenHook(std::function<void(Clock::time_point)> hook) {
        lastByteWritten_ = std::move(hook);
    }

    // A whole reply, its body written in `chunks` parts with `pauseMilliseconds` between them.
    static HttpScript reply(int status, const QByteArray& body,
                            const QByteArray& contentType = "application/json", int chunks = 1,
                            int pauseMilliseconds = 0) {
        HttpScript script{HttpStep::write(head(status, body.size(), contentType))};
        const qsizetype parts = std::max(1, chunks);
        const qsizetype size = (body.size() + parts - 1) / parts;
        for (qsizetype start = 0; start < body.size(); start += size) {
            if (start > 0 && pauseMilliseconds > 0) {
                script.push_back(HttpStep::pause(pauseMilliseconds));
            }
            script.push_back(HttpStep::write(body.mid(start, size)));
        }
        script.push_back(HttpStep::close());
        return script;
    }

    static QByteArray head(int status, qsizetype contentLength,
                           const QByteArray& contentType = "application/json",
                           const QByteArray& extraHeaders = {}) {
        QByteArray text = "HTTP/1.1 " + QByteArray::number(status) + " Status\r\n";
        text += "Content-Type: " + contentType + "\r\n";
        if (contentLength >= 0)
            text += "Content-Length: " + QByteArray::number(contentLength) + "\r\n";
        text += extraHeaders;
        text += "Connection: close\r\n\r\n";
        return text;
    }

    // A port on 127.0.0.1 that nothing listens on (it just stopped listening).
    static quint16 closedPort() {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const quint16 port = probe.serverPort();
        probe.close();
        return port;
    }

private:
    struct Exchange {
        QPointer<QTcpSocket> socket;
        QByteArray received;
        bool answered = false;
        HttpScript script;
        std::size_t next = 0;
        bool waitingForLastByte = false;
    };

    void acceptConnections() {
        while (QTcpSocket* socket = server_->nextPendingConnection()) {
            auto exchange = std::make_shared<Exchange>();
            exchange->socket = socket;
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readyRead, socket,
                             [this, exchange] { readRequest(*exchange); });
            QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [this, exchange] {
                if (exchange->waitingForLastByte && exchange->socket->bytesToWrite() == 0) {
                    exchange->waitingForLastByte = false;
                    if (lastByteWritten_) lastByteWritten_(Clock::now());
                }
            });
        }
    }

    void readRequest(Exchange& exchange) {
        exchange.received += exchange.socket->readAll();
        const qsizetype end = exchange.received.indexOf("\r\n\r\n");
        if (exchange.answered || end < 0) return;
        exchange.answered = true;
        QList<QByteArray> lines = exchange.received.left(end).split('\n');
        HttpRequestRecord record;
        const QList<QByteArray> requestLine = lines.takeFirst().trimmed().split(' ');
        record.method = requestLine.value(0);
        record.target = requestLine.value(1);
        for (const QByteArray& line : lines) record.headerLines.append(line.trimmed());
        requests_.push_back(record);
        exchange.script = handler_ ? handler_(record) : HttpScript{};
        runSteps(exchange);
    }

    void runSteps(Exchange& exchange) {
        QTcpSocket* socket = exchange.socket;
        while (socket && exchange.next < exchange.script.size()) {
            const HttpStep& step = exchange.script[exchange.next++];
            switch (step.kind) {
                case HttpStep::Kind::Write:
                    socket->write(step.bytes);
                    exchange.waitingForLastByte = !hasWriteAfter(exchange);
                    // Hand it to the system now, so the last byte's time is when it left.
                    socket->flush();
                    if (exchange.waitingForLastByte && socket->bytesToWrite() == 0) {
                        exchange.waitingForLastByte = false;
                        if (lastByteWritten_) lastByteWritten_(Clock::now());
                    }
                    break;
                case HttpStep::Kind::Pause:
                    QTimer::singleShot(step.milliseconds, socket,
                                       [this, &exchange] { runSteps(exchange); });
                    return;
                case HttpStep::Kind::Close:
                    socket->disconnectFromHost();
                    return;
                case HttpStep::Kind::Reset:
                    socket->abort();
                    return;
            }
        }
    }

    static bool hasWriteAfter(const Exchange& exchange) {
        for (std::size_t i = exchange.next; i < exchange.script.size(); ++i) {
            if (exchange.script[i].kind == HttpStep::Kind::Write) return true;
        }
        return false;
    }

    Handler handler_;
    std::unique_ptr<QTcpServer> server_;
    std::vector<HttpRequestRecord> requests_;
    std::function<void(Clock::time_point)> lastByteWritten_;
};

}  // namespace test_support
