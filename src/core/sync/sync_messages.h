#pragma once
// What a sync says, in German, of a server's answer that ends it.
#include "core/sync/webdav_client.h"

#include <QString>
#include <QUrl>

namespace kestrova {

// An answer that is no success: a redirect, a refused login, a missing
// folder, a full disk, … for the file or folder at `url`.
QString davFailureMessage(const DavAnswer& a, const QUrl& url);

// No answer at all: the server cannot be reached.
QString unreachableMessage(const DavAnswer& a);

} // namespace kestrova
