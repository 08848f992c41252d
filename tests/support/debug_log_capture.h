/*
 * Gathers debug log lines through a sink into a list that a mutex guards, so logging threads and
 * the reading test may differ.
 */
#pragma once
// Collects the debug log lines written while it lives.
#include "core/config/debug_log.h"

#include <QMutex>
#include <QStringList>

namespace kestrova::test {

class DebugLogCapture {
public:
    DebugLogCapture()
        : sink_([this](const QString& line) {
              QMutexLocker lock(&mutex_);
              lines_.append(line);
          })
    {
    }
    QStringList lines() const
    {
        QMutexLocker lock(&mutex_);
        return lines_;
    }
    bool contains(const QString& line) const { return lines().contains(line); }
    void clear()
    {
        QMutexLocker lock(&mutex_);
        lines_.clear();
    }

private:
    mutable QMutex mutex_;
    QStringList lines_;
    // Declared last so that it is destroyed first, before the mutex and list its lambda uses.
    ScopedDebugLogSink sink_;
};

} // namespace kestrova::test
