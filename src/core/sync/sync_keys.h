#pragma once
// The keys one sync derives, by version, salt and iteration count, so that
// a copy written with a key already derived is read (and the result
// written) without deriving it again. Safe to use from several threads:
// the local copy and the base are read beside the download.
#include <QByteArray>
#include <QMap>
#include <QMutex>
#include <QPair>
#include <QString>

#include <optional>

namespace kestrova {

class SyncKeys {
public:
    SyncKeys(QString keyText, std::optional<QString> passphrase);

    // The key a copy was read with.
    struct Used {
        int version = 0;
        QByteArray salt;
        int iterations = 0;
        QByteArray key;
    };

    // The document of a notes file's bytes; throws NotesFileError (and
    // PassphraseRequiredError for a file with a passphrase when none is given).
    QString read(const QByteArray& bytes, Used* used = nullptr);

    // The file text of `document`, under `preferred` or another key used
    // already when one of the right version is known (a fresh IV in any case).
    QByteArray write(const QString& document, const Used& preferred);

private:
    QByteArray keyFor(int version, const QByteArray& salt, int iterations);

    QString keyText_;
    std::optional<QString> passphrase_;
    QMap<QPair<int, QPair<QByteArray, int>>, QByteArray> cache_;
    QMutex mutex_;
};

} // namespace kestrova
