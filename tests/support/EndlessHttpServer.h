#pragma once

// An HTTP server on 127.0.0.1 that answers every request with a given head and first bytes, and
// then a body that never ends: it writes filler for as long as the client keeps reading, and
// counts what it handed to the system. Header-only, like HttpTestServer.

#include <QByteArray>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>
#include <utility>

namespace test_support {

class EndlessHttpServer {
public:
    // `head` is the status line and headers with the blank line; `start` opens the body.
    EndlessHttpServer(QByteArray head, QByteArray start, char filler = ' ')
        : head_(std::move(head)), start_(std::move(start)), block_(blockSize, filler) {
        server_ = std::make_unique<QTcpServer>();
        server_->listen(QHostAddress::LocalHost, 0);
        QObject::connect(server_.get(), &QTcpServer::newConnection, server_.get(),
                         [this] { accept(); });
    }

    QString url(const QString& pathAndQuery) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server_->serverPort()).arg(pathAndQuery);
    }
    // Body bytes handed to the system so far, over all connections.
    qint64 bodyBytesSent() const { return sent_; }
    int connectionsClosedByPeer() const { return closed_; }

private:
    static constexpr qsizetype blockSize = 64 * 1024;

    void accept() {
        while (QTcpSocket* socket = server_->nextPendingConnection()) {
            auto requestSeen = std::make_shared<bool>(false);
            QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
                ++closed_;
                socket->deleteLater();
            });
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, requestSeen] {
                if (*requestSeen || !socket->readAll().contains("\r\n\r\n")) return;
                *requestSeen = true;
                socket->write(head_);
                socket->write(start_);
                sent_ += start_.size();
                topUp(*socket);
            });
            // Keep a little queued and add more as it leaves: memory here stays flat too.
            QObject::connect(socket, &QTcpSocket::bytesWritten, socket,
                             [this, socket] { topUp(*socket); });
        }
    }

    void topUp(QTcpSocket& socket) {
        while (socket.state() == QAbstractSocket::ConnectedState &&
               socket.bytesToWrite() < blockSize) {
            socket.write(block_);
            sent_ += block_.size();
        }
    }

    QByteArray head_;
    QByteArray start_;
    QByteArray block_;
    std::unique_ptr<QTcpServer> server_;
    qint64 sent_ = 0;
    int closed_ = 0;
};

}  // namespace test_support
