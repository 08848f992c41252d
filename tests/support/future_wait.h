#pragma once
// Waits for a QFuture while running a local Qt event loop, so that network
// replies of the waiting thread are handled meanwhile.
#include <QEventLoop>
#include <QFuture>
#include <QFutureWatcher>
#include <QTimer>

namespace kestrova::test {

// Returns true when the future finished within timeoutMs.
template <typename T>
bool waitForFuture(const QFuture<T>& future, int timeoutMs = 15000)
{
    if (future.isFinished())
        return true;
    QEventLoop loop;
    QFutureWatcher<T> watcher;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    timer.start(timeoutMs);
    if (!future.isFinished())
        loop.exec();
    return future.isFinished();
}

} // namespace kestrova::test
