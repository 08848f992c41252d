#include "core/store/notes_store.h"

#include "core/crypto/openssl_thread.h"
#include "core/store/storage_pool.h"

#include <QtConcurrent/QtConcurrentRun>

namespace kestrova {

void NotesStore::runFileJob(std::function<bool()> job, std::function<void()> done)
{
    enqueue([this, job = std::move(job), done = std::move(done)]() {
        // A job that throws counts as one that changed nothing; the
        // store's queue goes on in any case.
        QtConcurrent::run(storagePool(), [job]() {
            const OpenSslThreadStateRelease release;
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
