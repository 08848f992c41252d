#include "core/store/notes_store.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace kestrova {
namespace {

// File jobs may wait long on the network: they get a thread of their own,
// so loads and saves of other stores never queue behind them.
QThreadPool& fileJobPool()
{
    static QThreadPool pool;
    pool.setMaxThreadCount(1);
    return pool;
}

} // namespace

void NotesStore::runFileJob(std::function<bool()> job, std::function<void()> done)
{
    enqueue([this, job = std::move(job), done = std::move(done)]() {
        // A job that throws counts as one that changed nothing; the
        // store's queue goes on in any case.
        QtConcurrent::run(&fileJobPool(), [job]() {
            try {
                return job();
            } catch (...) {
                return false;
            }
        }).then(this, [this, done](bool rewritten) {
            if (rewritten && watcher_)
                startCheck();
            if (done)
                done();
            runNext();
        });
    });
}

} // namespace kestrova
