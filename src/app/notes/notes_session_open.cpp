// The notes session's open, start-up load and reload: which file, its
// passphrase when it has one, and what the window says of the outcome.
#include "app/notes/notes_session.h"

#include "app/async/answer_future.h"
#include "app/async/uncaught_error.h"
#include "app/notes/notes_file_error_text.h"
#include "app/notes/session_failures.h"
#include "core/config/debug_log.h"

#include <QFileInfo>

namespace kestrova {

using session::Cancelled;
using session::describe;
using session::failure;

// Runs the whole load as one chain: pickOpenPath gives the path, loadNotes the outcome, and
// reportLoad tells it. The path becomes the current one before the load starts, so after a failed
// load a reload tries this same file.
void NotesSession::loadInitialFileContent(bool open)
{
    // loadNotes is itself asynchronous, so the continuation returns a future inside a future;
    // unwrap flattens it, and a failure at either level reaches the handlers below. Cancelled is
    // handled first and ends there, so the general handler does not report a dismissed dialog as
    // an error. After a cancel the earlier current path stays, as setCurrentFilePath was skipped.
    pickOpenPath(open)
        .then(this,
              [this](const QString& path) {
                  setCurrentFilePath(path);
                  return loadNotes(path).then(this, [this, path](const LoadOutcome& o) { reportLoad(path, o); });
              })
        .unwrap()
        .onFailed(this,
                  [this](const Cancelled&) {
                      debugLog(QStringLiteral("Keine Datei ausgewählt oder Vorgang abgebrochen."));
                      Q_EMIT loadFinished(QString(), LoadStatus::none);
                  })
        .onFailed(this, [this](const std::exception& e) {
            reportUncaught(QStringLiteral("loadInitialFileContent"), describe(e));
            Q_EMIT loadFinished(QString(), LoadStatus::none);
        });
}

// The file to open: picked in the open dialog (`open`), the current file, or
// the default notes file in the documents folder.
QFuture<QString> NotesSession::pickOpenPath(bool open)
{
    if (open) {
        // A missing service gives a failed future rather than a throw, so it reaches the caller's
        // onFailed just as a later failure would.
        if (!deps_.fileDialogs)
            return failedFuture<QString>(failure(QStringLiteral("no file dialog is available")));
        FileDialogs* dialogs = deps_.fileDialogs;
        return answerOf<std::optional<QString>>([&](auto answer) { dialogs->getOpenPath(notesFileExtensions(), answer); })
            .then(this, [](const std::optional<QString>& path) {
                // No path means that nothing was picked; the exception skips the load and lands in
                // the Cancelled handler of loadInitialFileContent.
                if (!path)
                    throw Cancelled();
                return *path;
            });
    }
    // Without the dialog the first hit wins: the current file, then a non-empty answer from
    // recentFiles, then the default path. recentFiles may be absent and is then passed over, but
    // without documentsDirectory there is nothing left to fall back on, so that is a failure.
    if (currentFilePath_)
        return QtFuture::makeReadyFuture(*currentFilePath_);
    if (deps_.recentFiles) {
        if (const QString last = deps_.recentFiles->lastExisting(); !last.isEmpty())
            return QtFuture::makeReadyFuture(last);
    }
    if (!deps_.documentsDirectory)
        return failedFuture<QString>(failure(QStringLiteral("no documents folder service is available")));
    DocumentsDirectory* documents = deps_.documentsDirectory;
    return answerOf<QString>([&](auto answer) { documents->documentsPath(answer); })
        .then(this, [](const QString& dir) { return defaultNotesFilePath(dir); });
}

// Emits loadFinished last and for every status, so that a receiver finds the error text and the
// recent files already up to date.
void NotesSession::reportLoad(const QString& path, const LoadOutcome& outcome)
{
    switch (outcome.status) {
    case LoadStatus::failed:
        debugLog(QStringLiteral("Fehler beim Laden der Datei: ") + outcome.error);
        // Has to come before the message, which sends the text this call puts into fileLoadError_.
        updateLoadError(outcome);
        Q_EMIT message(fileLoadError_, 4);
        break;
    // A missing file does not count as an error: the old error text is cleared and no message is
    // shown. NotesSyncSession starts a sync on this status just as it does for a loaded file.
    case LoadStatus::missing:
        updateLoadError(outcome);
        debugLog(QStringLiteral("Datei existiert NICHT unter diesem Pfad: ") + path);
        break;
    case LoadStatus::skipped:
    case LoadStatus::none:
        debugLog(QStringLiteral("Fehler beim Laden der Datei: the path names no file"));
        break;
    case LoadStatus::loaded:
        if (deps_.recentFiles)
            deps_.recentFiles->add(path);
        updateLoadError(outcome);
        debugLog(QStringLiteral("Datei erfolgreich geladen: ") + path);
        break;
    }
    Q_EMIT loadFinished(path, outcome.status);
}

// The notes tab's failure text after a load: the reason of a failure, and
// none after a file was read or found missing.
void NotesSession::updateLoadError(const LoadOutcome& outcome)
{
    // The statuses skipped and none match neither branch and leave the text as it was.
    if (outcome.status == LoadStatus::failed)
        setFileLoadError(tr("Datei konnte nicht gelesen werden: %1").arg(notesFileErrorText(outcome.error)));
    else if (outcome.status == LoadStatus::loaded || outcome.status == LoadStatus::missing)
        setFileLoadError(QString());
}

// Loads the file that is already current. Unlike reportLoad it sends no message of its own and
// leaves the recent files alone.
void NotesSession::updateFileContentDisplay()
{
    // A file gone from the disk is reported as missing without asking the store; with no current
    // file the status is none and the path is empty.
    if (!currentFilePath_ || !QFileInfo::exists(*currentFilePath_)) {
        const LoadOutcome outcome(currentFilePath_ ? LoadStatus::missing : LoadStatus::none);
        updateLoadError(outcome);
        Q_EMIT loadFinished(currentFilePath_.value_or(QString()), outcome.status);
        return;
    }
    // A copy, since the current file may change before the load is answered; loadFinished then
    // still names the file that was read.
    const QString path = *currentFilePath_;
    loadNotes(path).then(this, [this, path](const LoadOutcome& o) {
        updateLoadError(o);
        Q_EMIT loadFinished(path, o.status);
    });
}

void NotesSession::openFile()
{
    settleUnsavedChanges([this]() { loadInitialFileContent(true); });
}

void NotesSession::openPath(const QString& path)
{
    // The path is captured by value, so the callback does not depend on the caller's string when
    // it runs. As in loadInitialFileContent, it becomes the current file before the load and stays
    // so if the load fails.
    settleUnsavedChanges([this, path]() {
        setCurrentFilePath(path);
        loadNotes(path).then(this, [this, path](const LoadOutcome& o) { reportLoad(path, o); });
    });
}

void NotesSession::reloadFile()
{
    settleUnsavedChanges([this]() { updateFileContentDisplay(); });
}

QFuture<NotesSession::LoadOutcome> NotesSession::loadNotes(const QString& path)
{
    // An empty result ends the load as skipped before the store is touched; reportLoad logs that
    // as a path that names no file.
    if (notesPasswordOf(path).isEmpty())
        return QtFuture::makeReadyFuture(LoadOutcome(LoadStatus::skipped));
    // The store tries the passphrase it carries (a reload of the same file
    // does not ask again); a file that needs another one asks the user.
    return openWith(path, false);
}

// asked: the store's passphrase was just entered by the user (a wrong one is
// not asked again).
QFuture<NotesSession::LoadOutcome> NotesSession::openWith(const QString& path, bool asked)
{
    // Takes turns with askPassphraseAndOpen. Example: the store still carries the passphrase of
    // file A, and file B has another. The first open gives passphraseWrong with asked false, so
    // the user is asked; the second runs with asked true, and if that one is wrong too, the load
    // ends as a failure.
    return answerOf<NotesStore::Outcome>([&](auto done) { store_->open(path, done); })
        .then(this,
              [this, path, asked](const NotesStore::Outcome& o) {
                  if (o.passphraseNeeded || (o.passphraseWrong && !asked))
                      return askPassphraseAndOpen(path);
                  if (o.passphraseWrong) {
                      // A remembered passphrase that no longer opens the file is not offered again.
                      if (deps_.passphrasePrompt)
                          deps_.passphrasePrompt->forget(path);
                      Q_EMIT message(tr("Passphrase falsch oder Datei verändert."), 4);
                  }
                  if (!o.ok)
                      return QtFuture::makeReadyFuture(loadFailed(path, o.error, o.passphraseWrong));
                  if (!o.fileFound)
                      return QtFuture::makeReadyFuture(LoadOutcome(LoadStatus::missing));
                  // A successful load lifts the mark that loadFailed set, provided it was set for
                  // this very path.
                  if (unreadableFile_ == path)
                      unreadableFile_.reset();
                  debugLog(QStringLiteral("Notizen erfolgreich entschlüsselt und geladen!"));
                  return QtFuture::makeReadyFuture(LoadOutcome(LoadStatus::loaded));
              })
        .unwrap();
}

// Getting no passphrase, whether for lack of a prompt, by a dismissed dialog or by an empty entry,
// ends as a failed load that is marked as due to the passphrase.
QFuture<NotesSession::LoadOutcome> NotesSession::askPassphraseAndOpen(const QString& path)
{
    PassphrasePrompt* prompt = deps_.passphrasePrompt;
    if (!prompt)
        return QtFuture::makeReadyFuture(loadFailed(path, QStringLiteral("no passphrase dialog is available"), true));
    // An exception from the prompt or from the second open becomes a failed outcome at the end of
    // this chain, so the caller gets a LoadOutcome to report instead of a failed future.
    return answerOf<std::optional<QString>>([&](auto answer) { prompt->askPassphrase(path, answer); })
        .then(this,
              [this, path](const std::optional<QString>& answer) {
                  if (!answer || answer->isEmpty())
                      return QtFuture::makeReadyFuture(loadFailed(path, QStringLiteral("no passphrase was given"), true));
                  // Must be set before openWith, which hands over no passphrase and relies on the
                  // one the store holds.
                  store_->setPassphrase(answer);
                  return openWith(path, true);
              })
        .unwrap()
        .onFailed(this, [this, path](const std::exception& e) { return loadFailed(path, describe(e), true); });
}

// Builds the failed outcome and also remembers which file could not be read and whether the
// passphrase was the cause, so every failure of a load should be made through here.
NotesSession::LoadOutcome NotesSession::loadFailed(const QString& path, const QString& error, bool forPassphrase)
{
    debugLog(QStringLiteral("Fehler beim Laden/Entschlüsseln der Notizen"));
    unreadableFile_ = path;
    unreadableForPassphrase_ = forPassphrase;
    return {LoadStatus::failed, error};
}

void NotesSession::takeOverFromFile(int newEntries)
{
    debugLog(QStringLiteral("Notizen aus der Datei übernommen: ") + QString::number(newEntries));
    // Qt puts newEntries in place of %n and uses it to choose the plural form of the translation.
    Q_EMIT message(tr("Notizen aus der Datei übernommen: %n", nullptr, newEntries), 3);
    Q_EMIT notesTakenOver(newEntries);
}

} // namespace kestrova
