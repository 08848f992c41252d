/*
 * Hands each debug log entry to the registered sinks and then to Qt's info channel, where the
 * installed message handler decides what becomes of it. The sinks sit in a shared map under rising
 * ids, guarded by one mutex.
 */
#include "core/config/debug_log.h"

#include <QtGlobal>
#include <QDebug>
#include <map>
#include <mutex>

namespace kestrova {
namespace {
std::mutex& sinkMutex() { static std::mutex m; return m; }
std::map<int, ScopedDebugLogSink::Sink>& sinks() { static std::map<int, ScopedDebugLogSink::Sink> s; return s; }
int nextSinkId = 0;
} // namespace

void debugLog(const QString& line)
{
    {
        // The mutex is held while the sinks run and is not recursive, so a sink must not call
        // debugLog or create or destroy a ScopedDebugLogSink.
        std::lock_guard lock(sinkMutex());
        for (auto& [id, sink] : sinks())
            sink(line);
    }
    qInfo().noquote() << line;
}

void installBareMessagePattern()
{
    qSetMessagePattern(QStringLiteral("%{message}"));
}

ScopedDebugLogSink::ScopedDebugLogSink(Sink sink)
{
    std::lock_guard lock(sinkMutex());
    id_ = nextSinkId++;
    sinks().emplace(id_, std::move(sink));
}

ScopedDebugLogSink::~ScopedDebugLogSink()
{
    std::lock_guard lock(sinkMutex());
    sinks().erase(id_);
}

} // namespace kestrova
