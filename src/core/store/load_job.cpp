#include "core/store/load_job.h"

#include "core/crypto/openssl_thread.h"
#include "core/crypto/sha256.h"
#include "core/notes/notes_document.h"
#include "core/notes/notes_document_data.h"
#include "core/notesfile/notes_file.h"
#include "core/store/storage_pool.h"

#include <QFuture>

namespace kestrova {

namespace {

// One load on its way through the steps below; a step that finds the
// outcome settled (no file, the same bytes) leaves the rest alone.
struct LoadRun {
    LoadRequest request;
    std::shared_ptr<LoadedNotes> result = std::make_shared<LoadedNotes>();
    QByteArray bytes;
    bool settled = false;

    // The file's bytes and their identity.
    void read()
    {
        const OpenSslThreadStateRelease release;
        std::optional<QByteArray> file = readFileBytes(request.path);
        if (!file) {
            result->status = LoadedNotes::Status::Missing;
            settled = true;
            return;
        }
        bytes = std::move(*file);
        const QByteArray sha = sha256Of(bytes);
        result->identity = identityOf(request.path, bytes.size(), sha, false);
        if (!request.unlessSha256.isEmpty() && sha == request.unlessSha256) {
            result->unchanged = true;
            settled = true;
        }
    }

    // The document, under the key of the file's version.
    void decrypt()
    {
        if (settled)
            return;
        const OpenSslThreadStateRelease release;
        NotesFileKey used;
        try {
            result->document =
                decryptNotesFile(bytes, NotesFileKeys(request.keyText, request.passphrase), &used, &result->version);
        } catch (...) {
            keepKey(used);
            throw;
        }
        keepKey(used);
        bytes = QByteArray();
    }

    // A key derived for the file, also when a later step failed.
    void keepKey(const NotesFileKey& used)
    {
        if (!used.key.isEmpty())
            result->key = used.key;
    }

    // The entries, the index of their comments and the counts of their ids.
    void parse()
    {
        if (settled)
            return;
        NotesDocumentData read = readNotesDocumentData(result->document);
        result->comments = read.commentKeyHashes.empty() ? commentIndexOf(read.entries)
                                                         : commentIndexOf(read.commentKeyHashes);
        result->ids = entryIdCountsOf(read.entries);
        result->entries = std::move(read.entries);
        result->body = std::move(read.body);
        result->kept = std::move(read.kept);
    }
};

LoadedNotes::Status statusOf(const std::exception& e)
{
    if (dynamic_cast<const PassphraseRequiredError*>(&e))
        return LoadedNotes::Status::PassphraseNeeded;
    if (dynamic_cast<const PassphraseMismatchError*>(&e))
        return LoadedNotes::Status::PassphraseWrong;
    return LoadedNotes::Status::Failed;
}

} // namespace

QFuture<std::shared_ptr<LoadedNotes>> startLoadJob(const LoadRequest& request)
{
    auto run = std::make_shared<LoadRun>();
    run->request = request;
    // Each step is a continuation on the pool, so an exception it throws
    // fails the chain as it is.
    return QtFuture::makeReadyFuture()
        .then(storagePool(), [run]() { run->read(); })
        .then(storagePool(), [run]() { run->decrypt(); })
        .then(storagePool(), [run]() { run->parse(); })
        .then([run]() { return run->result; })
        .onFailed([run](const std::exception& e) {
            run->result->status = statusOf(e);
            run->result->error = QString::fromUtf8(e.what());
            return run->result;
        });
}

} // namespace kestrova
