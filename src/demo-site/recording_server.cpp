/*
 * Serves each connection through a stream that keeps a copy of the request bytes as they are read,
 * and lets a handler replace the answer with raw bytes. process_and_close_socket() runs the
 * keep-alive loop and points a thread-local at the stream while a request is processed; through it
 * currentRawRequest() and answerRaw() find the right connection without a parameter. Both
 * therefore work only on the thread that handles the request. Shutdown sets a flag under a mutex,
 * which ends delayed answers and idle waits early.
 */
#include "recording_server.h"

#include <arpa/inet.h>
#include <algorithm>
#include <cstring>
#include <optional>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace demo {

// Buffers input for one connection and lives as long as it does. It does not own the socket, which
// process_and_close_socket() closes.
class RecordingStream final : public httplib::Stream {
public:
    RecordingStream(socket_t sock, int readTimeoutMs, int writeTimeoutMs)
        : sock_(sock), readTimeoutMs_(readTimeoutMs), writeTimeoutMs_(writeTimeoutMs)
    {
    }

    // Resets what belongs to one request but leaves the buffer alone: it may already hold the
    // start of the next request, read together with the last one.
    void beginRequest()
    {
        recorded_.clear();
        raw_.reset();
        rawDone_ = false;
        closeAfter_ = false;
    }
    const std::string& recorded() const { return recorded_; }
    bool hasBuffered() const { return bufPos_ < bufLen_; }
    bool closeAfter() const { return closeAfter_; }
    // A raw answer also ends the connection, since its bytes need not tell the client where the
    // answer stops.
    void setRaw(RawAnswer a) { raw_ = std::move(a); closeAfter_ = true; }
    void setServer(RecordingServer* s) { server_ = s; }

    bool is_readable() const override
    {
        // Bytes already in the buffer are invisible to poll(), so they have to be checked first.
        return hasBuffered() || pollFor(POLLIN, readTimeoutMs_);
    }
    bool is_writable() const override { return pollFor(POLLOUT, writeTimeoutMs_); }

    // Hands out what is buffered before receiving more, so it may return less than asked: with 300
    // bytes left, a call for 1000 returns 300. A timeout gives -1, a connection closed by the peer
    // 0.
    ssize_t read(char* ptr, size_t size) override
    {
        if (!hasBuffered()) {
            if (!pollFor(POLLIN, readTimeoutMs_))
                return -1;
            ssize_t n;
            do {
                n = ::recv(sock_, buf_, sizeof buf_, 0);
            } while (n < 0 && errno == EINTR);
            if (n <= 0)
                return n;
            bufPos_ = 0;
            bufLen_ = static_cast<size_t>(n);
        }
        const size_t n = std::min(size, bufLen_ - bufPos_);
        std::memcpy(ptr, buf_ + bufPos_, n);
        bufPos_ += n;
        // Recorded when handed out, not when received, so bytes of a following request are not
        // counted to this one. Beyond kMaxRecorded the copy is cut off, while the caller still
        // gets all the data.
        if (recorded_.size() < RecordingServer::kMaxRecorded)
            recorded_.append(ptr, std::min(n, RecordingServer::kMaxRecorded - recorded_.size()));
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char* ptr, size_t size) override
    {
        if (raw_) {
            // httplib's own answer is swallowed; the raw answer goes out once.
            if (!rawDone_) {
                // Set before sending, so later writes for the same request put nothing more on the
                // wire.
                rawDone_ = true;
                // Blocks this connection's thread. A shutdown cuts the wait short, and the bytes
                // are then sent at once.
                if (raw_->mode == RawAnswer::Mode::Delay && server_)
                    server_->interruptibleSleep(raw_->delayMs);
                // In Close mode only the first cutAt bytes go out: 120 of 500 with a cutAt of 120,
                // all 500 with a cutAt of 1000. The -1 below then reports a failed write to
                // httplib.
                size_t len = raw_->bytes.size();
                if (raw_->mode == RawAnswer::Mode::Close)
                    len = std::min(len, raw_->cutAt);
                if (!sendAll(raw_->bytes.data(), len))
                    return -1;
                if (raw_->mode == RawAnswer::Mode::Close)
                    return -1;
            }
            // Reports the full size, so that httplib takes its own answer as sent.
            return static_cast<ssize_t>(size);
        }
        return sendAll(ptr, size) ? static_cast<ssize_t>(size) : -1;
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override
    {
        sockaddr_storage addr{};
        socklen_t len = sizeof addr;
        // If the call fails, ip and port keep the values the caller gave them.
        if (::getpeername(sock_, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
            describe(addr, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override
    {
        sockaddr_storage addr{};
        socklen_t len = sizeof addr;
        if (::getsockname(sock_, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
            describe(addr, ip, port);
    }
    socket_t socket() const override { return sock_; }

private:
    // For a family other than IPv4 and IPv6 the address becomes empty and the port is left as it
    // was.
    static void describe(const sockaddr_storage& addr, std::string& ip, int& port)
    {
        char text[INET6_ADDRSTRLEN] = {};
        if (addr.ss_family == AF_INET) {
            const auto* a = reinterpret_cast<const sockaddr_in*>(&addr);
            ::inet_ntop(AF_INET, &a->sin_addr, text, sizeof text);
            port = ntohs(a->sin_port);
        } else if (addr.ss_family == AF_INET6) {
            const auto* a = reinterpret_cast<const sockaddr_in6*>(&addr);
            ::inet_ntop(AF_INET6, &a->sin6_addr, text, sizeof text);
            port = ntohs(a->sin6_port);
        }
        ip = text;
    }

    bool pollFor(short events, int timeoutMs) const
    {
        pollfd p{sock_, events, 0};
        int r;
        do {
            r = ::poll(&p, 1, timeoutMs);
        } while (r < 0 && errno == EINTR);
        // A hang-up or an error counts as ready too, so the recv() or send() that follows reports
        // what happened instead of a timeout.
        return r > 0 && (p.revents & (events | POLLHUP | POLLERR));
    }

    // Sends everything or fails. The write timeout applies to each round, not to the whole answer.
    bool sendAll(const char* data, size_t len)
    {
        size_t done = 0;
        while (done < len) {
            if (!pollFor(POLLOUT, writeTimeoutMs_))
                return false;
            // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise SIGPIPE
            // would by default end the process.
            const ssize_t n = ::send(sock_, data + done, len - done, MSG_NOSIGNAL);
            if (n < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            done += static_cast<size_t>(n);
        }
        return true;
    }

    socket_t sock_;
    int readTimeoutMs_;
    int writeTimeoutMs_;
    char buf_[8192];
    // The unread bytes are those from bufPos_ up to bufLen_; equal values mean the buffer is
    // empty.
    size_t bufPos_ = 0;
    size_t bufLen_ = 0;
    std::string recorded_;
    std::optional<RawAnswer> raw_;
    bool rawDone_ = false;
    bool closeAfter_ = false;
    RecordingServer* server_ = nullptr;
};

namespace {
// One pointer per thread, so requests handled in parallel do not see each other's bytes. It is
// null outside a request.
thread_local RecordingStream* tlStream = nullptr;
const std::string kNoRequest;
} // namespace

RecordingServer::RecordingServer() = default;

// The reference points into the stream and its content changes with further reads and the next
// request; copy it to keep it longer.
const std::string& RecordingServer::currentRawRequest()
{
    return tlStream ? tlStream->recorded() : kNoRequest;
}

void RecordingServer::answerRaw(RawAnswer answer)
{
    if (tlStream)
        tlStream->setRaw(std::move(answer));
}

void RecordingServer::beginShutdown()
{
    {
        // Without the lock the flag could change between a sleeper's check and its wait, and the
        // notification would be missed.
        std::lock_guard lock(sleepMutex_);
        shuttingDown_ = true;
    }
    sleepCv_.notify_all();
}

void RecordingServer::interruptibleSleep(int ms)
{
    std::unique_lock lock(sleepMutex_);
    // Returns at once when shutdown has already begun, because the condition is tested before
    // waiting.
    sleepCv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return shuttingDown_.load(); });
}

// Waits in steps of 50 ms rather than for the whole keep-alive time, so that a shutdown or a
// closed listening socket is noticed soon.
bool RecordingServer::waitForNextRequest(socket_t sock, RecordingStream& strm)
{
    if (strm.hasBuffered())
        return true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(keep_alive_timeout_sec_);
    while (!shuttingDown_ && svr_sock_ != INVALID_SOCKET) {
        pollfd p{sock, POLLIN, 0};
        const int r = ::poll(&p, 1, 50);
        if (r > 0)
            return true;
        if (r < 0 && errno != EINTR)
            return false;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
    }
    return false;
}

bool RecordingServer::process_and_close_socket(socket_t sock)
{
    // Seconds and microseconds become milliseconds for poll(): 5 s and 300000 µs give 5300.
    const int readMs = static_cast<int>(read_timeout_sec_ * 1000 + read_timeout_usec_ / 1000);
    const int writeMs = static_cast<int>(write_timeout_sec_ * 1000 + write_timeout_usec_ / 1000);
    RecordingStream strm(sock, readMs, writeMs);
    strm.setServer(this);

    bool ret = false;
    size_t count = keep_alive_max_count_;
    while (count > 0 && waitForNextRequest(sock, strm)) {
        --count;
        // Known before the request is processed, so process_request() can be told that no further
        // one will be taken. With a limit of 1 the first request is already the last.
        const bool last = count == 0 || shuttingDown_;
        bool connectionClosed = false;
        strm.beginRequest();
        tlStream = &strm;
        ret = process_request(strm, last, connectionClosed, [&](httplib::Request& req) {
            strm.get_remote_ip_and_port(req.remote_addr, req.remote_port);
            strm.get_local_ip_and_port(req.local_addr, req.local_port);
        });
        // Cleared after each request, so the pointer cannot outlive the stream, which ends with
        // this function.
        tlStream = nullptr;
        if (!ret || connectionClosed || last || strm.closeAfter())
            break;
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    // The result of the last request processed, or false when none arrived.
    return ret;
}

} // namespace demo
