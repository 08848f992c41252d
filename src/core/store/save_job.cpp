#include "core/store/save_job.h"

#include "core/crypto/openssl_thread.h"
#include "core/crypto/sha256.h"
#include "core/notes/notes_document.h"
#include "core/notesfile/notes_file.h"
#include "core/store/file_lock.h"
#include "core/store/storage_pool.h"

#include <QFuture>

namespace kestrova {

namespace {

// One save on its way through the steps below.
struct SaveRun {
    SaveRequest request;
    std::shared_ptr<SavedNotes> result = std::make_shared<SavedNotes>();
    NotesFileKey key;

    // The key of the file to be written (outside the lock: it takes long).
    void deriveKey()
    {
        const OpenSslThreadStateRelease release;
        key = NotesFileKeys(request.keyText, request.passphrase).forNewFile();
        result->key = key.key;
        result->version = key.parameters.version;
    }

    // The rest under the file's lock, which no other writer holds meanwhile.
    void writeUnderLock()
    {
        const OpenSslThreadStateRelease release;
        NotesFileLock lock(request.path);
        lock.acquire();
        if (const std::optional<QString> onDisk = changedDocumentOnDisk())
            merge(*onDisk);
        write();
        lock.release();
    }

    // The document another writer left in the file, when it is not the one
    // the store read or wrote last.
    std::optional<QString> changedDocumentOnDisk()
    {
        const SaveRequest& r = request;
        if (!r.merge)
            return std::nullopt;
        const bool known = r.baseReadable && r.base.exists;
        // The file as this store wrote it last: nothing to read.
        if (known && r.base.stamp && stampOf(r.path) == r.base.stamp)
            return std::nullopt;
        std::optional<QByteArray> bytes = readFileBytes(r.path);
        if (!bytes || (known && sha256Of(*bytes) == r.base.sha256))
            return std::nullopt;
        try {
            return decryptNotesFile(*bytes, NotesFileKeys(r.keyText, r.readWith));
        } catch (const std::exception& e) {
            result->unreadable = true;
            throw NotesFileError(
                QStringLiteral("the file on disk cannot be read (%1); it was neither merged nor overwritten")
                    .arg(QString::fromUtf8(e.what()))
                    .toStdString());
        }
    }

    // The document merged with `onDisk` becomes what is written.
    void merge(const QString& onDisk)
    {
        const SaveRequest& r = request;
        const QString base = r.baseReadable && r.base.exists ? r.baseDocument : QString();
        result->merge = mergeNotesDocumentTexts(base, r.document, onDisk);
        result->merged = true;
        request.document = result->merge.document;
    }

    void write()
    {
        refuseUnknownNotesFileVersion(request.path);
        const std::vector<QStringView> parts{QStringView(request.document)};
        const WrittenNotesFile written = writeNotesFile(request.path, parts, key);
        // The stamp is taken under the lock, right after the write.
        result->identity = identityOf(request.path, written.size, written.sha256, true);
        result->written = std::move(request.document);
        result->ok = true;
    }
};

} // namespace

QFuture<std::shared_ptr<SavedNotes>> startSaveJob(SaveRequest request)
{
    auto run = std::make_shared<SaveRun>();
    run->request = std::move(request);
    // Each step is a continuation on the pool, so an exception it throws
    // fails the chain as it is.
    return QtFuture::makeReadyFuture()
        .then(storagePool(), [run]() { run->deriveKey(); })
        .then(storagePool(), [run]() { run->writeUnderLock(); })
        .then([run]() { return run->result; })
        .onFailed([run](const std::exception& e) {
            run->result->ok = false;
            run->result->error = QString::fromUtf8(e.what());
            return run->result;
        });
}

} // namespace kestrova
