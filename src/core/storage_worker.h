#pragma once
// Small pieces shared by the code that reads and writes notes files on pool
// threads (notes_file.cpp, notes_store.cpp). Not part of any public contract.
#include "core/notes_file.h"

#include <QRunnable>
#include <QString>
#include <QThreadPool>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <future>
#include <openssl/crypto.h>

#ifdef __linux__
#include <sys/mman.h>
#endif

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

// A buffer of tens of megabytes is a fresh mapping of memory, and faulting
// it in page by page costs more than writing it: ask for huge pages for the
// part not yet touched. Only a hint; nothing changes when it is refused.
inline void adviseHugePages(void* data, std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kHuge = 2u << 20;
    if (bytes < 4 * kHuge)
        return;
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kHuge - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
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
