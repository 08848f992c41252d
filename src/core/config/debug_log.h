#pragma once
// The debug log: plain text lines on stderr, without level or time stamp.
// One entry may span several lines.
#include <QString>
#include <functional>

namespace kestrova {

// Writes one debug log entry.
void debugLog(const QString& line);

// Installs the bare "%{message}" pattern for Qt's own messages, so that
// everything that reaches stderr is plain text.
void installBareMessagePattern();

// Receives every entry written while it lives (tests read the log with it).
// Entries still go to stderr as well.
class ScopedDebugLogSink {
public:
    using Sink = std::function<void(const QString&)>;
    explicit ScopedDebugLogSink(Sink sink);
    ~ScopedDebugLogSink();
    ScopedDebugLogSink(const ScopedDebugLogSink&) = delete;
    ScopedDebugLogSink& operator=(const ScopedDebugLogSink&) = delete;
private:
    int id_;
};

} // namespace kestrova
