#pragma once
// Small pieces shared by the code that reads and writes notes files on pool
// threads (notes_file.cpp, notes_store.cpp). Not part of any public contract.
#include "core/notes_file.h"

#include <QString>

#include <exception>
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

} // namespace kestrova::storage
