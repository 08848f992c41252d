#pragma once
// What a WebDAV server really does for the writes a sync relies on, found
// out on a scratch file of our own in the folder (made, written, locked,
// then removed again):
//   - whether a GET answers a strong ETag;
//   - whether two writes of equal size right after one another get one tag
//     (tags made of the modification second and the size do);
//   - whether a PUT with a wrong If-Match is refused, and whether If-Match
//     still holds when two writes race: one PUT stands at the server with its
//     headers checked and its body held back while another with the same
//     tag is written (a server that checks the tag before it reads the body
//     and then writes whatever comes takes both, and the second writer's
//     notes are gone although it read its write back);
//   - whether LOCK excludes a second LOCK and a write without the token,
//     whether a write naming a lock given back is refused, and whether a
//     short lock runs out by itself.
// The answer is kept with the link (sync_link.h) and decides how a sync
// writes, or that it does not write at all.
#include <QString>
#include <QUrl>

#include <optional>

namespace kestrova {

class WebDavClient;
struct DavAnswer;

enum class ServerSafety {
    unknown,      // not probed yet
    locks,        // exclusive locks that the server enforces
    conditional,  // If-Match on strong tags that do not collide, holding against a racing write
    unsafe,       // neither: writing could lose another machine's notes
};

struct ServerTraits {
    bool probed = false;
    bool strongEtags = false;
    bool etagsCollide = false;
    bool ifMatchHonoured = false;
    bool ifMatchHoldsRacing = false; // a write racing another with the same If-Match is refused
    bool locking = false;
    std::optional<bool> locksExpire; // nullopt: the server grants only long locks, not waited for
    bool givenBackTokenRefused = false; // a write naming a lock that was given back is refused

    ServerSafety safety() const;
    // A 304 to If-None-Match may be taken for "unchanged".
    bool tagsTellChanges() const { return strongEtags && !etagsCollide; }
};

// The verdict in words: "sicher (Sperren).", "sicher (bedingtes Schreiben).",
// "nicht sicher: dieser Server …". `Detail::full` adds what follows from it
// (locks that never run out; that nothing is synced).
enum class Detail { verdict, full };
QString serverSafetyText(const ServerTraits& traits, Detail detail = Detail::full);

struct ProbeResult {
    std::optional<ServerTraits> traits; // nullopt: the probe could not run
    bool unreachable = false;
    QString message;                     // why it could not run
};

// Probes the folder at `folderUrl` (normalised) with `client`.
ProbeResult probeServer(WebDavClient& client, const QUrl& folderUrl);

// The lock request's body, and the seconds a LOCK answer grants (nullopt: none said or infinite).
QByteArray lockRequestBody();
std::optional<int> grantedLockSeconds(const QByteArray& lockAnswerBody);

// A lock on a file as the server tells it (PROPFIND of lockdiscovery).
struct LockSeen {
    QByteArray token;            // with <> around it, as a Lock-Token header takes it; empty: not told
    std::optional<int> seconds;  // its timeout as the server states it; nullopt: none said or infinite
};
QByteArray lockDiscoveryRequestBody();
LockSeen lockSeenIn(const QByteArray& propfindAnswerBody);

} // namespace kestrova
