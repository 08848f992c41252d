// Saving and opening notes files, and the encrypted notes file underneath.
#include "app/my_home_page_state.h"

#include "core/debug_log.h"
#include "core/notes_file.h"

#include <QFileInfo>
#include <QPointer>
#include <exception>
#include <memory>

namespace kestrova {

namespace {

QString describe(const std::exception& e)
{
    // The message bytes are read as UTF-8, so umlauts in an error text survive only in that
    // encoding.
    return QString::fromUtf8(e.what());
}

} // namespace

// ---- save -------------------------------------------------------------------

void MyHomePageState::saveTextToFile(bool saveAs, Done done)
{
    // Every path ends in exactly one message and one call of done: the
    // cancel message, a failure before the write, or the write's outcome.
    auto finished = std::make_shared<bool>(false);
    // The flag is shared through a pointer because finish is copied into several callbacks. A
    // plain bool would be copied along, and each copy could then call done once.
    auto finish = [done, finished]() {
        if (*finished)
            return;
        *finished = true;
        if (done)
            done();
    };
    // Looks at the flag first, so that a failure arriving after the outcome was reported shows no
    // second message.
    auto fail = [this, finish, finished](const QString& error) {
        if (*finished)
            return;
        showMessage(QStringLiteral("Fehler beim Speichern der Datei: ") + error, 4);
        finish();
    };

    // `picked`: the path was chosen in the dialog, so a file there may be
    // replaced (also one that did not load).
    auto withPath = [this, finish, fail](const std::optional<QString>& path, bool picked) {
        if (!path) {
            showMessage(QStringLiteral("nicht gespeichert / Speichern abgebrochen."), 4);
            finish();
            return;
        }
        // Taken before the title is asked for, so the entry carries the time of the save and not
        // that of the title's arrival.
        const QDateTime now = services_.clock ? services_.clock->now() : QDateTime::currentDateTime();
        // The page's title comes from the web view, so a save without one fails here, before the
        // notes are touched.
        if (!webViewController_) {
            fail(QStringLiteral("no web view component is available"));
            return;
        }
        // The path is copied because the title may arrive after withPath has returned and its
        // argument is gone.
        auto withTitle = [this, path = *path, picked, now, finish, fail](std::optional<QString> title) {
            try {
                // The entry goes into the working document before the write starts, since that
                // document is what saveNotes writes. Nothing here takes it out again when the
                // write fails, so a later save can still store it.
                store_->addEntry(now, addressController.text(), title, noteTextController.text());
                // The write runs on; its outcome is reported when it is known,
                // and only then does the saved document follow.
                saveNotes(path, picked, [this, path, finish, fail](const StorageOutcome& outcome) {
                    if (!outcome.ok) {
                        // Remembering the path makes the next plain save ask for a file instead of
                        // trying this one again.
                        if (outcome.unreadable)
                            unreadableFile_ = path;
                        fail(outcome.error);
                        return;
                    }
                    // A good write leaves a readable file, so the mark is lifted and plain saves
                    // go straight to it again.
                    if (unreadableFile_ == path)
                        unreadableFile_.reset();
                    setState([]() {});
                    showMessage(QStringLiteral("Text erfolgreich gespeichert in: ") + path, 4);
                    finish();
                });
                // Set without waiting for the write, so currentFilePath names the target while the
                // write still runs. Capturing path by reference works because setState calls the
                // change before it returns.
                setState([this, &path]() { currentFilePath = path; });
            } catch (const std::exception& e) {
                fail(describe(e));
            }
        };
        try {
            webViewController_->getTitle(withTitle);
        } catch (const std::exception& e) {
            fail(describe(e));
        }
    };

    // A file that could not be read is not written over without asking.
    if (saveAs || !currentFilePath || currentFileUnreadable()) {
        if (!services_.fileDialogs) {
            fail(QStringLiteral("no file dialog is available"));
            return;
        }
        try {
            services_.fileDialogs->getSavePath(
                QStringLiteral("Save File As"), proposedFileName(), notesFileExtensions(),
                [this, withPath](const std::optional<QString>& path) {
                    // Stays false for the store's own readable file, where the save merges with
                    // what is on disk. With the store on a.ksvn, picking a.ksvn merges and picking
                    // b.ksvn replaces.
                    bool replace = false;
                    if (path) {
                        currentFilePath = *path;
                        // Picked on purpose: this save may replace even a file
                        // that did not load, or another file than the store's.
                        replace = unreadableFile_ == *path || store_->path() != *path;
                        // Cleared only after replace was worked out from it. The other way round,
                        // the store's own file, unreadable but picked on purpose, would be merged
                        // with instead of replaced.
                        if (unreadableFile_ == *path)
                            unreadableFile_.reset();
                    }
                    withPath(path, replace);
                });
        } catch (const std::exception& e) {
            fail(describe(e));
        }
        return;
    }
    // No dialog was involved, so nobody agreed to a replacement and the save merges.
    withPath(currentFilePath, false);
}

// ---- open and start-up load ---------------------------------------------------

void MyHomePageState::getLocalFile(std::function<void(QString)> answer)
{
    // Reported by a throw, since answer can only carry a path. loadInitialFileContent catches it,
    // logs it and still calls done.
    if (!services_.documentsDirectory)
        throw std::runtime_error("no documents folder service is available");
    services_.documentsDirectory->documentsPath(
        [answer](const QString& dir) { answer(defaultNotesFilePath(dir)); });
}

// There are three ways in: open asks for a file, no current file means the default one in the
// documents folder, and otherwise the current file is loaded again. The first two meet in picked.
void MyHomePageState::loadInitialFileContent(bool open, Done done)
{
    auto finish = [done]() {
        if (done)
            done();
    };
    auto picked = [this, finish](const std::optional<QString>& path) {
        if (!path) {
            debugLog(QStringLiteral("Keine Datei ausgewählt oder Vorgang abgebrochen."));
            finish();
            return;
        }
        // Set before the load, so a file that then fails is both current and marked unreadable,
        // which is what makes the next plain save ask for a path.
        currentFilePath = *path;
        loadFromPath(*path, finish);
    };

    if (open) {
        try {
            if (!services_.fileDialogs)
                throw std::runtime_error("no file dialog is available");
            services_.fileDialogs->getOpenPath(notesFileExtensions(), picked);
        } catch (const std::exception& e) {
            reportUncaught(QStringLiteral("loadInitialFileContent"), describe(e));
            finish();
        }
        return;
    }
    if (!currentFilePath) {
        try {
            getLocalFile([picked](const QString& path) { picked(path); });
        } catch (const std::exception& e) {
            reportUncaught(QStringLiteral("loadInitialFileContent"), describe(e));
            finish();
        }
        return;
    }
    loadFromPath(*currentFilePath, finish);
}

// Wraps loadNotes with a state update and a log line for the outcome. Failures are only logged
// here; the user sees a message just for a wrong passphrase, from loadNotesWith.
void MyHomePageState::loadFromPath(const QString& path, Done done)
{
    if (notesPasswordOf(path).isEmpty()) {
        debugLog(QStringLiteral("Fehler beim Laden der Datei: the path names no file"));
        if (done)
            done();
        return;
    }
    loadNotes(path, [this, path, done](LoadStatus status, const QString& error) {
        // The store has made the file's document the working document.
        setState([]() {});
        switch (status) {
        case LoadStatus::failed:
            debugLog(QStringLiteral("Fehler beim Laden der Datei: ") + error);
            break;
        case LoadStatus::missing:
            debugLog(QStringLiteral("Datei existiert NICHT unter diesem Pfad: ") + path);
            break;
        case LoadStatus::skipped:
            debugLog(QStringLiteral("Fehler beim Laden der Datei: the path names no file"));
            break;
        case LoadStatus::loaded:
            debugLog(QStringLiteral("Datei erfolgreich geladen: ") + path);
            break;
        }
        if (done)
            done();
    });
}

// Reloads only a file that exists; without one the views are redrawn from the working document.
// The status is not looked at, since loadNotesWith has already logged and marked a failure.
void MyHomePageState::updateFileContentDisplay(Done done)
{
    if (currentFilePath && QFileInfo::exists(*currentFilePath)) {
        loadNotes(*currentFilePath, [this, done](LoadStatus, const QString&) {
            Q_EMIT stateUpdated();
            if (done)
                done();
        });
        return;
    }
    Q_EMIT stateUpdated();
    if (done)
        done();
}

// Called through the store's merged signal, not by the load and save code here. The rebuild comes
// first, so the list is current when the message appears.
void MyHomePageState::takeOverFromFile(int newEntries)
{
    const QString line = QStringLiteral("Notizen aus der Datei übernommen: ") + QString::number(newEntries);
    debugLog(line);
    setState([]() {});
    showMessage(line, 3);
}

// ---- the encrypted notes file -------------------------------------------------

void MyHomePageState::saveNotes(const QString& path, bool replace, StorageDone done)
{
    auto report = [done](const StorageOutcome& outcome) {
        if (outcome.ok)
            debugLog(QStringLiteral("Notizen erfolgreich verschlüsselt und gespeichert!"));
        else
            debugLog(QStringLiteral("Fehler beim Speichern der Notizen"));
        if (done)
            done(outcome);
    };
    // The outcome keeps unreadable at its default of false: no file was touched, so the caller
    // marks none.
    if (notesPasswordOf(path).isEmpty()) {
        report({false, QStringLiteral("the path names no file")});
        return;
    }
    // Key derivation, encryption and the write run off the UI thread on the
    // working document as it is when the store's turn comes; the store's
    // operations keep their start order.
    auto storeDone = [report](const NotesStore::Outcome& o) { report({o.ok, o.error, o.unreadable}); };
    if (!replace)
        store_->saveTo(path, storeDone);
    else
        store_->saveAs(path, storeDone);
}

void MyHomePageState::loadNotes(const QString& path, LoadDone done)
{
    if (notesPasswordOf(path).isEmpty()) {
        if (done)
            done(LoadStatus::skipped, QString());
        return;
    }
    // The store tries the passphrase it carries (a reload of the same file
    // does not ask again); a file that needs another one asks the user.
    loadNotesWith(path, false, std::move(done));
}

// Opens the file and, when a passphrase is missing or wrong, asks for one and calls itself again
// with asked set. Suppose the carried passphrase is wrong: asked is false, so the user is asked.
// If the entered one is wrong too, asked is true, and the load ends with a message and a failure
// instead of another dialog.
void MyHomePageState::loadNotesWith(const QString& path, bool asked, LoadDone done)
{
    store_->open(path, [this, path, asked, done](const NotesStore::Outcome& o) {
        // The common exit for failures. Marking the path makes currentFileUnreadable true when it
        // is the current file, and a plain save then does not write to it unasked.
        auto failed = [this, path, done](const QString& error) {
            debugLog(QStringLiteral("Fehler beim Laden/Entschlüsseln der Notizen"));
            unreadableFile_ = path;
            if (done)
                done(LoadStatus::failed, error);
        };
        if (o.passphraseNeeded || (o.passphraseWrong && !asked)) {
            if (!services_.passphrasePrompt) {
                failed(QStringLiteral("no passphrase dialog is available"));
                return;
            }
            try {
                services_.passphrasePrompt->askPassphrase(
                    path, [self = QPointer<MyHomePageState>(this), path, done,
                           failed](const std::optional<QString>& answer) {
                        // The answer may come after the state is gone. The check has to precede
                        // failed as well, which holds a plain this pointer.
                        if (!self)
                            return;
                        if (!answer || answer->isEmpty()) {
                            failed(QStringLiteral("no passphrase was given"));
                            return;
                        }
                        // Stored before the retry because open takes no passphrase and works with
                        // the one the store carries.
                        self->store_->setPassphrase(answer);
                        self->loadNotesWith(path, true, done);
                    });
            } catch (const std::exception& e) {
                failed(describe(e));
            }
            return;
        }
        // A wrong passphrase gets this far only after the user entered one, so the message answers
        // that entry.
        if (o.passphraseWrong)
            showMessage(QStringLiteral("Passphrase falsch oder Datei verändert."), 4);
        if (!o.ok) {
            failed(o.error);
            return;
        }
        // A missing file is not a failure: its path is not marked unreadable, so a plain save can
        // go to it without asking.
        if (!o.fileFound) {
            if (done)
                done(LoadStatus::missing, QString());
            return;
        }
        if (unreadableFile_ == path)
            unreadableFile_.reset();
        debugLog(QStringLiteral("Notizen erfolgreich entschlüsselt und geladen!"));
        if (done)
            done(LoadStatus::loaded, QString());
    });
}

// ---- passphrase of the current file -------------------------------------------------

void MyHomePageState::setPassphrase(Done done)
{
    auto finish = [done]() {
        if (done)
            done();
    };
    // The rewrite goes through a merging save, so it needs a current file that can be read.
    if (!currentFilePath || currentFileUnreadable()) {
        showMessage(QStringLiteral("Keine lesbare Notizdatei geöffnet."), 4);
        finish();
        return;
    }
    if (!services_.passphrasePrompt) {
        reportUncaught(QStringLiteral("setPassphrase"), QStringLiteral("no passphrase dialog is available"));
        finish();
        return;
    }
    // Kept for the comparison in the callback: another file may have become current while the
    // dialog was up, and the passphrase was meant for this one.
    const QString path = *currentFilePath;
    try {
        services_.passphrasePrompt->askNewPassphrase(
            path, [self = QPointer<MyHomePageState>(this), path,
                   finish](const std::optional<PassphrasePrompt::NewPassphrase>& answer) {
                if (!self)
                    return;
                if (!answer || self->currentFilePath != path)
                    self->showMessage(QStringLiteral("Passphrase nicht geändert."), 4);
                else if (answer->first.isEmpty())
                    self->showMessage(QStringLiteral("Die Passphrase darf nicht leer sein."), 4);
                else if (answer->first != answer->repeated)
                    self->showMessage(QStringLiteral("Die Passphrasen stimmen nicht überein."), 4);
                else {
                    // finish is handed on and called once the write has ended, hence the return
                    // past the call below.
                    self->rewriteWithPassphrase(answer->first, QStringLiteral("Passphrase festgelegt."), finish);
                    return;
                }
                finish();
            });
    } catch (const std::exception& e) {
        reportUncaught(QStringLiteral("setPassphrase"), describe(e));
        finish();
    }
}

void MyHomePageState::removePassphrase(Done done)
{
    auto finish = [done]() {
        if (done)
            done();
    };
    if (!currentFilePath || currentFileUnreadable()) {
        showMessage(QStringLiteral("Keine lesbare Notizdatei geöffnet."), 4);
        finish();
        return;
    }
    // Checked before the question, so that a file without a passphrase is not written again for
    // nothing.
    if (!store_->passphrase()) {
        showMessage(QStringLiteral("Diese Notizdatei hat keine Passphrase."), 4);
        finish();
        return;
    }
    if (!services_.passphrasePrompt) {
        reportUncaught(QStringLiteral("removePassphrase"), QStringLiteral("no passphrase dialog is available"));
        finish();
        return;
    }
    const QString path = *currentFilePath;
    try {
        services_.passphrasePrompt->confirmRemoval(path, [self = QPointer<MyHomePageState>(this), path,
                                                          finish](bool confirmed) {
            if (!self)
                return;
            // The confirmation holds only for the file it was asked about; with another one
            // current by now, nothing is changed.
            if (!confirmed || self->currentFilePath != path) {
                self->showMessage(QStringLiteral("Passphrase nicht geändert."), 4);
                finish();
                return;
            }
            self->rewriteWithPassphrase(std::nullopt, QStringLiteral("Passphrase entfernt."), finish);
        });
    } catch (const std::exception& e) {
        reportUncaught(QStringLiteral("removePassphrase"), describe(e));
        finish();
    }
}

void MyHomePageState::rewriteWithPassphrase(const std::optional<QString>& passphrase, const QString& doneMessage,
                                            Done done)
{
    // The file is written again at once with the notes as they are, so that it
    // is never left in its old form until some later save.
    const std::optional<QString> previous = store_->passphrase();
    // Set before the write, since saveNotes takes no passphrase and relies on the one in the
    // store. Passing no value removes it.
    store_->setPassphrase(passphrase);
    // Both callers have just compared currentFilePath with the path they asked about, so it holds
    // a value here.
    const QString path = *currentFilePath;
    saveNotes(path, false, [this, previous, doneMessage, done](const StorageOutcome& outcome) {
        if (outcome.ok) {
            setState([]() {});
            showMessage(doneMessage, 4);
        } else {
            // The rewrite failed, so the store goes back to the passphrase that belonged to the
            // file before. Otherwise later loads and saves would work with one the file was never
            // given.
            store_->setPassphrase(previous);
            showMessage(QStringLiteral("Fehler beim Speichern der Datei: ") + outcome.error, 4);
        }
        if (done)
            done();
    });
}

} // namespace kestrova
