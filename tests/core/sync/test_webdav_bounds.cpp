// Every WebDAV request is bounded: a server that sends without end, that
// announces a huge body, or that drips a byte every few seconds ends the
// request (by the size cap or the deadline), and a sync against it fails
// with its message instead of running on or throwing.
#include "core/sync/notes_sync.h"
#include "core/sync/webdav_client.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

namespace kestrova {
namespace {

// Answers every request in one hostile way until destroyed.
class HostileServer {
public:
    enum class Mode { endless, hugeLength, drip };

    explicit HostileServer(Mode mode)
        : mode_(mode)
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listener_, 16);
        socklen_t n = sizeof a;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &n);
        port_ = ntohs(a.sin_port);
        acceptor_ = std::thread([this]() {
            for (int fd; (fd = ::accept(listener_, nullptr, nullptr)) >= 0 && !stopping_;)
                workers_.emplace_back([this, fd]() { answer(fd); });
        });
    }
    ~HostileServer()
    {
        stopping_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        acceptor_.join();
        for (std::thread& t : workers_)
            t.join();
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/dav/").arg(port_); }

private:
    void answer(int fd)
    {
        char buf[4096];
        QByteArray in;
        while (!in.contains("\r\n\r\n")) {
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            in.append(buf, n);
        }
        const QByteArray head = mode_ == Mode::endless    ? "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n"
                                : mode_ == Mode::hugeLength ? "HTTP/1.1 200 OK\r\nContent-Length: 999999999999\r\n\r\n"
                                                            : "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n";
        bool ok = ::send(fd, head.constData(), size_t(head.size()), MSG_NOSIGNAL) > 0;
        const QByteArray chunk(mode_ == Mode::drip ? 1 : 65536, 'x');
        for (int i = 0; ok && !stopping_ && i < 100000; ++i) {
            ok = ::send(fd, chunk.constData(), size_t(chunk.size()), MSG_NOSIGNAL) > 0;
            if (mode_ == Mode::drip)
                for (int t = 0; t < 50 && !stopping_; ++t)
                    ::usleep(100000); // a byte every 5 s
        }
        ::close(fd);
    }

    Mode mode_;
    int listener_ = -1;
    quint16 port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    std::vector<std::thread> workers_;
};

TEST(WebDavBoundsTest, AnAnswerBeyondTheCapOrTheDeadlineEndsTheRequest)
{
    struct Case {
        HostileServer::Mode mode;
        DavAnswer::Failure failure;
    };
    const Case cases[] = {
        {HostileServer::Mode::endless, DavAnswer::Failure::tooLarge},
        {HostileServer::Mode::hugeLength, DavAnswer::Failure::tooLarge},
        {HostileServer::Mode::drip, DavAnswer::Failure::deadline},
    };
    for (const Case& c : cases) {
        HostileServer server(c.mode);
        DavLimits limits;
        limits.maxAnswerBytes = 4 * 1024 * 1024;
        limits.deadlineMs = 3000;
        WebDavClient client(QStringLiteral("u"), QStringLiteral("p"), limits);
        QElapsedTimer t;
        t.start();
        const DavAnswer a = client.request("GET", QUrl(server.url() + QStringLiteral("n.txt")));
        EXPECT_FALSE(a.answered) << int(c.mode);
        EXPECT_EQ(a.failure, c.failure) << int(c.mode);
        EXPECT_TRUE(a.body.isEmpty());
        // The drip would take over an hour; the deadline ends it.
        EXPECT_LT(t.elapsed(), 15000) << int(c.mode);
    }
}

TEST(WebDavBoundsTest, ASyncAgainstAnEndlessOrDrippingServerFailsWithItsMessage)
{
    struct Case {
        HostileServer::Mode mode;
        SyncReport::Status status;
        const char* says;
    };
    const Case cases[] = {
        {HostileServer::Mode::endless, SyncReport::Failed, "größer als 4 MB"},
        {HostileServer::Mode::drip, SyncReport::Unreachable, "keine vollständige Antwort nach 3 s"},
    };
    for (const Case& c : cases) {
        HostileServer server(c.mode);
        QTemporaryDir dir;
        SyncRequest req;
        req.notesFile = dir.filePath(QStringLiteral("n.txt"));
        req.keyText = QStringLiteral("k7n.txt#Q");
        req.folderUrl = server.url();
        req.user = QStringLiteral("u");
        req.password = QStringLiteral("p");
        req.linkDir = dir.filePath(QStringLiteral("links"));
        req.limits.maxAnswerBytes = 4 * 1024 * 1024;
        req.limits.deadlineMs = 3000;
        const SyncReport r = syncNotesFile(req);
        EXPECT_EQ(r.status, c.status) << r.message.toStdString();
        EXPECT_TRUE(r.message.contains(QString::fromUtf8(c.says))) << r.message.toStdString();
        EXPECT_FALSE(QFile::exists(req.notesFile));
    }
}

} // namespace
} // namespace kestrova
