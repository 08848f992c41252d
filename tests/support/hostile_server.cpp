/*
 * Runs a QTcpServer in a worker object on a thread of its own and gives each connection one
 * scripted reply, chosen by the mode. The constructor blocks until listen() has returned in that
 * thread, so the port is known before a test asks for it. From then on serve() gathers the request
 * and answer() writes the reply.
 */
#include "support/hostile_server.h"

#include <QMetaObject>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace kestrova::test {

class HostileServer::Worker : public QObject {
public:
    Worker(Mode mode, int dripMs, QByteArray body, std::atomic<int>& connections)
        : mode_(mode), dripMs_(dripMs), body_(std::move(body)), connections_(connections)
    {
    }

    quint16 listen()
    {
        server_ = new QTcpServer(this);
        // Port 0 lets the system pick a free one. On failure the 0 returned ends up in port_ and
        // so in baseUrl().
        if (!server_->listen(QHostAddress::LocalHost, 0))
            return 0;
        connect(server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_->nextPendingConnection())
                serve(socket);
        });
        return server_->serverPort();
    }

private:
    // Answers once the request's head has arrived.
    void serve(QTcpSocket* socket)
    {
        ++connections_;
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // The buffer outlives this call because a request may come in several reads; it is freed
        // with its socket.
        auto* request = new QByteArray;
        connect(socket, &QObject::destroyed, [request] { delete request; });
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
            // Looking before and after the append makes the reply start once, on the read that
            // completes the blank line, even if "\r\n\r" and "\n" arrive apart.
            const bool started = request->contains("\r\n\r\n");
            *request += socket->readAll();
            if (!started && request->contains("\r\n\r\n"))
                answer(socket);
        });
    }

    void answer(QTcpSocket* socket)
    {
        const QByteArray json = "Content-Type: application/json\r\n";
        switch (mode_) {
        case Mode::silent:
            return;
        case Mode::answer:
            socket->write("HTTP/1.1 200 OK\r\n" + json + "Content-Length: " + QByteArray::number(body_.size())
                          + "\r\nConnection: close\r\n\r\n" + body_);
            socket->disconnectFromHost();
            return;
        case Mode::drip: {
            socket->write("HTTP/1.1 200 OK\r\n" + json + "Content-Length: 100000\r\n\r\n[");
            // As a child of the socket the timer ends with the connection. At 200 ms per byte the
            // declared 100000 bytes would take over five hours.
            auto* timer = new QTimer(socket);
            connect(timer, &QTimer::timeout, socket, [socket] { socket->write(" "); });
            timer->start(dripMs_);
            return;
        }
        case Mode::endless:
        case Mode::huge: {
            const QByteArray length = mode_ == Mode::huge ? "Content-Length: 1000000000000\r\n" : "";
            socket->write("HTTP/1.1 200 OK\r\n" + json + length + "Connection: close\r\n\r\n[");
            const QByteArray chunk(64 * 1024, ' ');
            auto more = [socket, chunk] {
                // Stops adding once 256 KiB wait unsent, so a slow client does not make the buffer
                // grow without end; bytesWritten calls this again as it drains.
                if (socket->bytesToWrite() < 4 * chunk.size())
                    socket->write(chunk);
            };
            connect(socket, &QTcpSocket::bytesWritten, socket, more);
            more();
            return;
        }
        }
    }

    Mode mode_;
    int dripMs_;
    QByteArray body_;
    std::atomic<int>& connections_;
    QTcpServer* server_ = nullptr;
};

HostileServer::HostileServer(Mode mode, int dripIntervalMs, QByteArray body)
{
    worker_ = new Worker(mode, dripIntervalMs, std::move(body), connections_);
    worker_->moveToThread(&thread_);
    QObject::connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
    thread_.start();
    QSemaphore ready;
    // The call is queued to the worker's thread. Capturing the local semaphore by reference works
    // because acquire() keeps this frame alive until release().
    QMetaObject::invokeMethod(worker_, [this, &ready] {
        port_ = worker_->listen();
        ready.release();
    });
    ready.acquire();
}

HostileServer::~HostileServer()
{
    thread_.quit();
    // The worker refers to connections_, so its thread must have ended before the members go.
    thread_.wait();
}

QString HostileServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port_);
}

} // namespace kestrova::test
