#pragma once
// A small HTTP proxy between one sync and its WebDAV server, on a free
// loopback port: it passes each request on (one request per connection)
// and can hold the first request that a rule picks, until released, so a
// test can act (another machine syncs, the client is killed) while a sync
// stands between two of its requests, or drop the requests a rule picks.
// Header only, POSIX sockets.
#include <QByteArray>
#include <QList>
#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace kestrova::test {

class HoldingProxy {
public:
    // Picks the request to hold by its method and the methods that came
    // before it (since the rule was set).
    using Rule = std::function<bool(const QByteArray& method, const QList<QByteArray>& before)>;

    explicit HoldingProxy(quint16 upstreamPort)
        : upstream_(upstreamPort)
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = loopback(0);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listener_, 64);
        socklen_t n = sizeof a;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &n);
        port_ = ntohs(a.sin_port);
        acceptor_ = std::thread([this]() { acceptLoop(); });
    }
    ~HoldingProxy()
    {
        stopping_ = true;
        release();
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        acceptor_.join();
        for (std::thread& t : workers_)
            t.join();
    }

    quint16 port() const { return port_; }
    // `folderUrl` of the server, through this proxy.
    QString through(const QString& folderUrl) const
    {
        QString s = folderUrl;
        return s.replace(QStringLiteral(":%1/").arg(upstream_), QStringLiteral(":%1/").arg(port_));
    }

    void holdWhen(Rule rule)
    {
        std::lock_guard lock(mutex_);
        rule_ = std::move(rule);
        bodyOnly_ = false;
        seen_.clear();
        held_ = false;
        released_ = false;
    }
    // As holdWhen, but the request's headers go on to the server at once and
    // only its body is held: the server has begun the request and waits.
    void holdBodyWhen(Rule rule)
    {
        holdWhen(std::move(rule));
        std::lock_guard lock(mutex_);
        bodyOnly_ = true;
    }
    bool waitUntilHeld(int ms)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::milliseconds(ms), [this]() { return held_; });
    }
    // Lets the held request go on; `drop`: its connection is closed instead.
    void release(bool drop = false)
    {
        std::lock_guard lock(mutex_);
        released_ = true;
        drop_ = drop;
        changed_.notify_all();
    }
    // Requests the rule picks (until it is cleared with an empty one) are
    // dropped: their connection closes without an answer, as if the request
    // had been lost on the way.
    void dropWhen(Rule rule)
    {
        std::lock_guard lock(mutex_);
        dropRule_ = std::move(rule);
    }
    QList<QByteArray> methods() const
    {
        std::lock_guard lock(mutex_);
        return seen_;
    }

private:
    static sockaddr_in loopback(quint16 port)
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return a;
    }
    static bool sendAll(int fd, const QByteArray& bytes)
    {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::send(fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            done += n;
        }
        return true;
    }
    void acceptLoop()
    {
        for (;;) {
            const int fd = ::accept(listener_, nullptr, nullptr);
            if (fd < 0 || stopping_) {
                if (fd >= 0)
                    ::close(fd);
                return;
            }
            std::lock_guard lock(mutex_);
            workers_.emplace_back([this, fd]() {
                serve(fd);
                ::close(fd);
            });
        }
    }
    // Reads one request; empty when the connection closed first.
    static QByteArray readRequest(int fd, QByteArray* method)
    {
        QByteArray in;
        char buf[65536];
        qsizetype headEnd = -1;
        qsizetype length = 0;
        for (;;) {
            if (headEnd < 0 && (headEnd = in.indexOf("\r\n\r\n")) >= 0) {
                const QByteArray head = in.left(headEnd).toLower();
                const qsizetype at = head.indexOf("\r\ncontent-length:");
                if (at >= 0)
                    length = head.mid(at + 17, head.indexOf("\r\n", at + 2) - at - 17).trimmed().toLongLong();
                *method = in.left(in.indexOf(' '));
            }
            if (headEnd >= 0 && in.size() >= headEnd + 4 + length)
                return in;
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0)
                return QByteArray();
            in.append(buf, n);
        }
    }
    void serve(int client)
    {
        QByteArray method;
        QByteArray request = readRequest(client, &method);
        if (request.isEmpty())
            return;
        bool holdHere = false;
        bool holdBody = false;
        {
            std::unique_lock lock(mutex_);
            const bool hold = rule_ && !held_ && rule_(method, seen_);
            const bool dropped = dropRule_ && dropRule_(method, seen_);
            seen_ << method;
            if (dropped)
                return;
            holdHere = hold && !bodyOnly_;
            holdBody = hold && bodyOnly_;
            if (hold) {
                held_ = true;
                changed_.notify_all();
            }
            if (holdHere) {
                changed_.wait(lock, [this]() { return released_; });
                if (drop_)
                    return;
            }
        }
        // One request per connection, each to the server on its own.
        const qsizetype headEnd = request.indexOf("\r\n\r\n");
        QList<QByteArray> lines = request.left(headEnd).split('\n');
        lines.removeIf([](const QByteArray& l) { return l.toLower().startsWith("connection:"); });
        lines.insert(1, "Connection: close\r");
        request = lines.join('\n') + request.mid(headEnd);
        const int server = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = loopback(upstream_);
        const qsizetype bodyAt = request.indexOf("\r\n\r\n") + 4;
        auto sendRequest = [&]() {
            if (!holdBody)
                return sendAll(server, request);
            if (!sendAll(server, request.left(bodyAt)))
                return false;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [this]() { return released_; });
                if (drop_)
                    return false;
            }
            // A client that gave up meanwhile never sends the rest: the
            // server gets the body cut short.
            char probe;
            if (::recv(client, &probe, 1, MSG_PEEK | MSG_DONTWAIT) == 0)
                return false;
            return sendAll(server, request.mid(bodyAt));
        };
        if (::connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && sendRequest()) {
            char buf[65536];
            ssize_t n;
            while ((n = ::recv(server, buf, sizeof buf, 0)) > 0)
                if (!sendAll(client, QByteArray(buf, n)))
                    break;
        }
        ::close(server);
    }

    quint16 upstream_;
    quint16 port_ = 0;
    int listener_ = -1;
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    std::vector<std::thread> workers_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    Rule rule_;
    Rule dropRule_;
    bool held_ = false;
    bool bodyOnly_ = false;
    bool released_ = false;
    bool drop_ = false;
    QList<QByteArray> seen_;
};

} // namespace kestrova::test
