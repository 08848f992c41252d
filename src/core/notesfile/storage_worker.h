#pragma once
// Small pieces shared by the code that works on pool threads
// (notes_store.cpp, notes_fast_reader.cpp), on their way out. Not part of
// any public contract.
#include "core/crypto/openssl_thread.h"
#include "core/notesfile/notes_file_errors.h"

#include <QRunnable>
#include <QString>
#include <QThreadPool>

#include <exception>
#include <functional>
#include <future>

namespace kestrova::storage {

using kestrova::OpenSslThreadStateRelease;
using kestrova::errorText;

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
