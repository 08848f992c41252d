#pragma once
// The desktop keyring (Secret Service, KWallet) as a small synchronous store
// of named secrets, and the rules for where a secret of the settings comes
// from and where it is kept.
#include <QString>

#include <memory>

namespace kestrova {

// A store of secrets by name. Every call returns once the store has answered
// or has not answered in time; "unavailable" covers both a store that is not
// there (no session bus, no keyring service) and one that does not answer.
class Keyring {
public:
    enum class Status { found, notFound, unavailable };
    struct Read {
        Status status = Status::unavailable;
        QString value;   // the secret when found
    };

    virtual ~Keyring() = default;
    virtual Read read(const QString& name) = 0;
    // True when the store has kept the secret.
    virtual bool write(const QString& name, const QString& value) = 0;
    // True when the store has no such secret afterwards.
    virtual bool remove(const QString& name) = 0;
};

// The desktop keyring through QtKeychain, under the service name "Kestrova".
// Needs a Q(Core)Application; runs a local event loop while it waits, at
// most `timeoutMs` per call. With KESTROVA_KEYRING=off in the environment it
// is always unavailable (bare sessions and tests that must not touch the
// user's keyring).
std::unique_ptr<Keyring> makeDesktopKeyring(int timeoutMs = 8000);

// The names under which the settings keep their secrets in the keyring: the
// same as their config file keys.
inline constexpr const char* kSubmissionKeyName = "publish/submissionKey";
inline constexpr const char* kAppPasswordName = "publish/appPassword";

// Writes the debug log line that says secrets are kept in the config file
// because no keyring answered: once per process, later calls do nothing.
void noteKeyringFallback(const QString& configFile);

} // namespace kestrova
