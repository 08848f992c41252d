#pragma once
// What a sync says, in German, of a server's answer that ends it.
#include "core/sync/webdav_client.h"

#include <QString>
#include <QUrl>

#include <exception>
#include <optional>

namespace kestrova {

// An answer that is no success: a redirect, a refused login, a missing
// folder, a full disk, … for the file or folder at `url`.
QString davFailureMessage(const DavAnswer& a, const QUrl& url);

// No answer at all: the server cannot be reached.
QString unreachableMessage(const DavAnswer& a);

// Another lock holds the remote copy (423). `locksExpire` false: the
// server never lifts a lock by itself; `freedByOthers`: other machines give
// such a lock back once its time is over.
QString lockedMessage(std::optional<bool> locksExpire, bool freedByOthers = false);

// Why a notes file's bytes could not be read or written, from the error
// the file format or the store threw, as a German clause for a sentence
// (their own texts are short English ones for the CLI and the log).
QString fileErrorClause(const std::exception& e);

} // namespace kestrova
