#pragma once
// Files of the app's own beside the notes (the post ids, the send log, …):
// readable by their owner only, in folders only their owner can enter.
#include <QByteArrayView>
#include <QString>

namespace kestrova {

// Makes `folder` (and any parents it lacks) and gives it mode 700, also when
// it was there already; the parents it makes get mode 700 as well, the ones
// that were there stay as they are. False when it cannot be made or
// restricted.
bool makePrivateFolder(const QString& folder);

// Replaces the file at `path` atomically with `data`, mode 600 whatever mode
// an earlier copy had, in a folder made by makePrivateFolder. False on any
// failure; the earlier file then stays as it was.
bool writePrivateFile(const QString& path, QByteArrayView data);

} // namespace kestrova
