#include "core/store/storage_pool.h"

#include <QThread>

#include <algorithm>

namespace kestrova {

QThreadPool* storagePool()
{
    // Qt Concurrent's own pool, so that searches and storage share one set
    // of threads. A save may wait for the lock of its file, and a sync job
    // for the network, while other stores read or write theirs, so there
    // are a few more threads than cores. The pool waits for its jobs when
    // the program ends.
    static QThreadPool* const pool = [] {
        QThreadPool* global = QThreadPool::globalInstance();
        global->setMaxThreadCount(std::max(4, QThread::idealThreadCount()));
        return global;
    }();
    return pool;
}

} // namespace kestrova
