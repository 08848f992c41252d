#pragma once
// An httplib server that serves every connection through its own socket
// stream, so that a handler can
//  - read the request exactly as it came over the wire (request line, header
//    lines in their order, body bytes), and
//  - replace the answer by raw bytes of its own: any status line and header
//    set (also none of the headers httplib would add), optionally after a
//    delay or cut off in the middle with the connection closed.
#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>

namespace demo {

struct RawAnswer {
    enum class Mode { Normal, Delay, Close };
    std::string bytes;      // the complete answer: status line, headers, blank line, body
    Mode mode = Mode::Normal;
    int delayMs = 0;        // Delay: wait this long before writing anything
    size_t cutAt = 0;       // Close: write this many bytes, then close the connection
};

class RecordingServer : public httplib::Server {
public:
    RecordingServer();

    // The bytes of the request being handled (valid inside a handler only).
    // At most kMaxRecorded bytes are kept.
    static const std::string& currentRawRequest();
    // Replaces the answer to the request being handled. Call inside a handler;
    // the connection is closed after the raw answer.
    static void answerRaw(RawAnswer answer);

    // Ends delays early and makes idle connections close; call before stop().
    void beginShutdown();
    bool shuttingDown() const { return shuttingDown_.load(); }

    // Waits up to ms milliseconds; returns early on shutdown.
    void interruptibleSleep(int ms);

    static constexpr size_t kMaxRecorded = 4 * 1024 * 1024;

private:
    bool process_and_close_socket(socket_t sock) override;
    bool waitForNextRequest(socket_t sock, class RecordingStream& strm);

    std::atomic<bool> shuttingDown_{false};
    std::mutex sleepMutex_;
    std::condition_variable sleepCv_;
};

} // namespace demo
