#include "core/store/storage_pool.h"

#include <QThread>

#include <algorithm>

namespace kestrova {

QThreadPool* storagePool()
{
    // A save may wait for the lock of its file while other stores read or
    // write theirs, so there are a few more threads than cores. The pool
    // waits for its jobs when the program ends.
    static QThreadPool pool;
    static const bool sized = [] {
        pool.setMaxThreadCount(std::max(4, QThread::idealThreadCount()));
        return true;
    }();
    Q_UNUSED(sized);
    return &pool;
}

} // namespace kestrova
