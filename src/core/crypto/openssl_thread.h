#pragma once
#include <openssl/crypto.h>

namespace kestrova {

// Frees OpenSSL's per-thread state (random generator, error queue) when a
// pool task ends, so that idle pool threads hold none of it at exit, when
// OpenSSL's clean-up may run before the pool's threads are gone.
struct OpenSslThreadStateRelease {
    OpenSslThreadStateRelease() = default;
    OpenSslThreadStateRelease(const OpenSslThreadStateRelease&) = delete;
    OpenSslThreadStateRelease& operator=(const OpenSslThreadStateRelease&) = delete;
    ~OpenSslThreadStateRelease() { OPENSSL_thread_stop(); }
};

} // namespace kestrova
