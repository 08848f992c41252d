/*
 * Gives each simulated machine a temporary folder holding an encrypted notes file and its sync
 * links, and lets tests change, sync and read that file. Document text passes through encryptFor()
 * and decryptFor(), which both take their keys from the process-wide cache in cachedKey(). Home
 * builds on them: edits read, change and rewrite the file under its lock, while request() gathers
 * paths, key text and login for syncNotesFile(). Homes share nothing but the server, which they
 * hold by reference, so it must outlive them.
 */
#pragma once
// Homes ("machines") with a notes file of the same name and their own sync
// links, syncing through a real WebDAV server.
#include "core/crypto/crypto_service.h"
#include "core/notes/notes_document.h"
#include "core/notesfile/notes_file.h"
#include "core/sync/notes_sync.h"
#include "support/dav_servers.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QMap>
#include <QMutex>
#include <QProcessEnvironment>
#include <QSet>
#include <QTemporaryDir>

namespace kestrova::test {

inline const QString kNotesName = QStringLiteral("notes.notelist.txt");

// The default gives "k7notes.notelist.txt#Q". Prefix and suffix must match syncSettings() in
// home_store_step.h, or a store could not open a home's file; another file name yields a key that
// does not fit.
inline QString notesKeyText(const QString& fileName = kNotesName)
{
    return QStringLiteral("k7") + fileName + QStringLiteral("#Q");
}

// Derives each salt's key once for all tests.
inline QByteArray cachedKey(const QString& keyText, const QByteArray& salt)
{
    // Held during the derivation too, so two threads asking for the same salt do not both derive
    // its key. The result is copied out before the lock is released.
    static QMutex mutex;
    static QMap<QString, QByteArray> keys;
    const QString id = keyText + QString::fromLatin1(salt.toHex());
    QMutexLocker lock(&mutex);
    auto it = keys.find(id);
    if (it == keys.end())
        it = keys.insert(id, CryptoService().deriveKey(keyText, salt));
    return *it;
}

inline QByteArray encryptFor(const QString& document, const QString& keyText = notesKeyText())
{
    // One salt for the whole process, so encrypting costs one derivation per key text.
    static const QByteArray salt = CryptoService().generateSalt();
    return encryptNotesDocument(document, NotesFileKey{{1, salt, 0}, cachedKey(keyText, salt)});
}

inline QString decryptFor(const QByteArray& bytes, const QString& keyText = notesKeyText())
{
    // The salt comes from the file itself, so files written by the synced code under another salt
    // can be read as well.
    return decryptNotesFile(bytes, [&](const NotesKeyParameters& p) { return cachedKey(keyText, p.salt); });
}

// The comments of a notes document's entries.
inline QSet<QString> commentsOf(const QString& document)
{
    // A set drops order and folds equal comments into one, so tests need distinct comments to
    // count notes.
    QSet<QString> out;
    for (const NoteEntry& e : splitNotesDocument(document))
        out.insert(e.comment);
    return out;
}

class Home {
public:
    explicit Home(const DavServer& server)
        : server_(server)
    {
    }

    QString file() const { return dir_.filePath(kNotesName); }
    QString dir() const { return dir_.path(); }
    // Where kestrova-cli keeps the links when run with cliEnvironment().
    QString linkDir() const { return dir_.filePath(QStringLiteral("data/kestrova/sync")); }
    // This home for a kestrova-cli run: its links, no keyring, the password.
    QProcessEnvironment cliEnvironment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), dir_.path());
        // linkDir() is this folder plus "kestrova/sync"; change the two together.
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir_.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("KESTROVA_KEYRING"), QStringLiteral("off"));
        env.insert(QStringLiteral("KESTROVA_SYNC_PASSWORD"), DavServer::kPassword);
        return env;
    }
    // Syncs through `folderUrl` instead of the server's own address (a proxy).
    void setFolderUrl(const QString& folderUrl) { folderUrl_ = folderUrl; }

    SyncRequest request(const QString& password = DavServer::kPassword) const
    {
        SyncRequest r;
        r.notesFile = file();
        r.keyText = notesKeyText();
        r.folderUrl = folderUrl_.isEmpty() ? server_.folderUrl() : folderUrl_;
        r.user = DavServer::kUser;
        r.password = password;
        r.linkDir = linkDir();
        r.limits.idleMs = 5000;
        return r;
    }
    SyncReport sync() const { return syncNotesFile(request()); }

    bool exists() const { return QFile::exists(file()); }
    QByteArray bytes() const
    {
        QFile f(file());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A home without a file reads as an empty document, as empty bytes would not decrypt.
    QString document() const { return exists() ? decryptFor(bytes()) : QString(); }
    QSet<QString> notes() const { return commentsOf(document()); }

    // Adds a note as a save would: under the file's lock, read, add, write.
    void add(const QString& note) { edit([&](QString& doc) { doc.prepend(buildNoteEntry(QDateTime::currentDateTime(), QStringLiteral("https://example.org/") + note, QStringLiteral("t"), note)); }); }
    // Drops each entry with this comment and rebuilds the document from the html of the others;
    // without a match the file is still rewritten.
    void remove(const QString& note)
    {
        edit([&](QString& doc) {
            QStringList kept;
            for (const NoteEntry& e : splitNotesDocument(doc))
                if (e.comment != note)
                    kept << e.html().toString();
            doc = kept.join(QLatin1Char('\n'));
        });
    }

private:
    template <typename F>
    void edit(F change)
    {
        // The sync locks the same name, so an edit waits for a running sync. Calling add() or
        // remove() from an onStep callback while the sync holds the lock would block on it.
        QLockFile lock(file() + QStringLiteral(".lock"));
        lock.lock();
        QString doc = exists() ? document() : QStringLiteral(" ");
        change(doc);
        writeFileAtomically(file(), encryptFor(doc));
    }

    const DavServer& server_;
    QTemporaryDir dir_;
    QString folderUrl_;
};

} // namespace kestrova::test
