#pragma once
// A copy of a notes file kept beside it before the file is replaced although
// its notes could not be read (another passphrase, another key text, damage):
// "<file>.bak-<yyyy-MM-dd>", with "-2", "-3", ... after the date when that
// name is taken. The copy holds the same bytes; it opens only under the
// file's own name again, since the name is part of the key.
#include <QDate>
#include <QString>

#include <optional>

namespace kestrova {

// The first free name for a copy of `path` made on `date`.
QString backupCopyPath(const QString& path, const QDate& date);

// Copies `path` to backupCopyPath(path, date), readable by its owner only.
// The copy's path, or nullopt when nothing could be copied (no file there
// counts as nothing to keep: also nullopt, with `error` left empty).
std::optional<QString> keepBackupCopy(const QString& path, const QDate& date, QString* error = nullptr);

} // namespace kestrova
