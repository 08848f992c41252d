#pragma once
// Small pieces shared by the code that reads and writes notes files on pool
// threads (notes_file.cpp, notes_store.cpp, notes_fast_reader.cpp). Not part
// of any public contract.
#include "core/notesfile/notes_file.h"

#include <QRunnable>
#include <QString>
#include <QThreadPool>

#include <exception>
#include <functional>
#include <future>
#include <openssl/crypto.h>

namespace kestrova::storage {

// Frees OpenSSL's per-thread state (random generator, error queue) when a
// pool task ends, so that idle pool threads hold none of it at exit, when
// OpenSSL's clean-up may run before the pool's threads are gone.
struct OpenSslThreadStateRelease {
    ~OpenSslThreadStateRelease() { OPENSSL_thread_stop(); }
};

inline QString errorText(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

[[noreturn]] inline void fail(const QString& message)
{
    throw NotesFileError(message.toStdString());
}

// Runs `here` on this thread and `there` beside it on a thread of `pool`;
// when no pool thread has taken `there` by the time `here` is done, it runs
// here as well. Returns once both have run.
inline void runBeside(QThreadPool& pool, const std::function<void()>& here, const std::function<void()>& there)
{
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    QRunnable* task = QRunnable::create([&]() {
        there();
        done.set_value();
    });
    task->setAutoDelete(false);
    pool.start(task);
    here();
    if (pool.tryTake(task))
        task->run();
    finished.wait();
    delete task;
}

} // namespace kestrova::storage
