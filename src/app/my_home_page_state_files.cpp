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

// The password of a notes file is its base name, extension included.
QString passwordFor(const QString& path)
{
    return QFileInfo(path).fileName();
}

QString describe(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

} // namespace

// ---- save -------------------------------------------------------------------

void MyHomePageState::saveTextToFile(bool saveAs, Done done)
{
    // Every path ends in exactly one message and one call of done: the
    // cancel message, a failure before the write, or the write's outcome.
    auto finished = std::make_shared<bool>(false);
    auto finish = [done, finished]() {
        if (*finished)
            return;
        *finished = true;
        if (done)
            done();
    };
    auto fail = [this, finish, finished](const QString& error) {
        if (*finished)
            return;
        showMessage(QStringLiteral("Fehler beim Speichern der Datei: ") + error, 4);
        finish();
    };

    auto withPath = [this, finish, fail](const std::optional<QString>& path) {
        if (!path) {
            showMessage(QStringLiteral("nicht gespeichert / Speichern abgebrochen."), 4);
            finish();
            return;
        }
        const QDateTime now = services_.clock ? services_.clock->now() : QDateTime::currentDateTime();
        if (!webViewController_) {
            fail(QStringLiteral("no web view component is available"));
            return;
        }
        auto withTitle = [this, path = *path, now, finish, fail](std::optional<QString> title) {
            bool writeStarted = false;
            try {
                const QString before = notesContent;
                const bool added =
                    addNoteEntry(notesContent, now, addressController.text(), title, noteTextController.text());
                // The write runs on; its outcome is reported when it is known.
                writeStarted = true;
                saveNotes(passwordFor(path), path, [this, path, finish, fail](const StorageOutcome& outcome) {
                    if (!outcome.ok) {
                        fail(outcome.error);
                        return;
                    }
                    if (unreadableFile_ == path)
                        unreadableFile_.reset();
                    showMessage(QStringLiteral("Text erfolgreich gespeichert in: ") + path, 4);
                    finish();
                });
                setState([this, &path, &before, added]() {
                    fileContent = notesContent;
                    currentFilePath = path;
                    updateEntriesAfterSave(before, added);
                });
            } catch (const std::exception& e) {
                // Once the write is under way its outcome still ends the save;
                // this failure is reported on its own.
                if (writeStarted)
                    showMessage(QStringLiteral("Fehler beim Speichern der Datei: ") + describe(e), 4);
                else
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
                    if (path) {
                        currentFilePath = *path;
                        // Picked on purpose: this save may replace even a file that did not load.
                        if (unreadableFile_ == *path)
                            unreadableFile_.reset();
                    }
                    withPath(path);
                });
        } catch (const std::exception& e) {
            fail(describe(e));
        }
        return;
    }
    withPath(currentFilePath);
}

// ---- open and start-up load ---------------------------------------------------

void MyHomePageState::getLocalFile(std::function<void(QString)> answer)
{
    if (!services_.documentsDirectory)
        throw std::runtime_error("no documents folder service is available");
    services_.documentsDirectory->documentsPath(
        [answer](const QString& dir) { answer(dir + QStringLiteral("/kestrova.notelist.txt")); });
}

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

void MyHomePageState::loadFromPath(const QString& path, Done done)
{
    try {
        if (!QFileInfo::exists(path)) {
            debugLog(QStringLiteral("Datei existiert NICHT unter diesem Pfad: ") + path);
            if (done)
                done();
            return;
        }
        loadNotes(passwordFor(path), path, [this, path, done](LoadStatus status, const QString& error) {
            setState([this]() { notesContent = fileContent; });
            switch (status) {
            case LoadStatus::failed:
                debugLog(QStringLiteral("Fehler beim Laden der Datei: ") + error);
                break;
            case LoadStatus::missing:
                // Removed between the existence test and the read.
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
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("Fehler beim Laden der Datei: ") + describe(e));
        if (done)
            done();
    }
}

void MyHomePageState::updateFileContentDisplay(Done done)
{
    if (currentFilePath && QFileInfo::exists(*currentFilePath)) {
        const QString path = *currentFilePath;
        loadNotes(passwordFor(path), path, [this, done](LoadStatus, const QString&) {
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

void MyHomePageState::parseHtmlContent()
{
    noteElements = kestrova::parseHtmlContent(fileContent);
    entriesSource_ = fileContent;
}

void MyHomePageState::updateEntriesAfterSave(const QString& before, bool added)
{
    // When the entries already stand for the document the save started from,
    // only the new entry in front needs parsing: a complete entry followed by
    // the old text splits into that entry and the old text's entries. A big
    // list is then not parsed again on every save.
    if (before.isSharedWith(entriesSource_) || before == entriesSource_) {
        if (added) {
            NoteElements fresh = kestrova::parseHtmlContent(fileContent.left(fileContent.size() - before.size()));
            fresh.insert(fresh.end(), noteElements.begin(), noteElements.end());
            noteElements = std::move(fresh);
        }
        entriesSource_ = fileContent;
        return;
    }
    parseHtmlContent();
}

// ---- the encrypted notes file -------------------------------------------------

void MyHomePageState::saveNotes(const QString& password, const QString& path, StorageDone done)
{
    auto report = [done](const StorageOutcome& outcome) {
        if (outcome.ok)
            debugLog(QStringLiteral("Notizen erfolgreich verschlüsselt und gespeichert!"));
        else
            debugLog(QStringLiteral("Fehler beim Speichern der Notizen"));
        if (done)
            done(outcome);
    };
    try {
        // The key derivation, the encryption and the write run off the UI
        // thread on the document as it is now; writes of one path keep their
        // start order.
        saveNotesFile(path, keyText(settings_, password), notesContent, passphrase_)
            .then(this, [this, path, report](const SaveResult& result) {
                if (!result.key.isEmpty())
                    encryptionKey = result.key;
                if (result.ok)
                    passphraseFile_ = path;
                report({result.ok, result.error});
            });
    } catch (const std::exception& e) {
        report({false, describe(e)});
    }
}

void MyHomePageState::loadNotes(const QString& password, const QString& path, LoadDone done)
{
    if (password.isEmpty()) {
        if (done)
            done(LoadStatus::skipped, QString());
        return;
    }
    // A reload of the file last opened with a passphrase tries that one first.
    const std::optional<QString> known = passphraseFile_ == path ? passphrase_ : std::nullopt;
    loadNotesWith(password, path, known, false, std::move(done));
}

void MyHomePageState::loadNotesWith(const QString& password, const QString& path,
                                    const std::optional<QString>& passphrase, bool asked, LoadDone done)
{
    auto failed = [this, path, done](const QString& error) {
        debugLog(QStringLiteral("Fehler beim Laden/Entschlüsseln der Notizen"));
        fileContent.clear();
        unreadableFile_ = path;
        passphrase_.reset();
        passphraseFile_.clear();
        if (done)
            done(LoadStatus::failed, error);
    };
    // Asks for the passphrase once and loads again with the answer.
    auto askAndRetry = [this, password, path, done, failed]() {
        if (!services_.passphrasePrompt) {
            failed(QStringLiteral("no passphrase dialog is available"));
            return;
        }
        try {
            services_.passphrasePrompt->askPassphrase(
                path, [self = QPointer<MyHomePageState>(this), password, path, done,
                       failed](const std::optional<QString>& answer) {
                    if (!self)
                        return;
                    if (!answer || answer->isEmpty()) {
                        failed(QStringLiteral("no passphrase was given"));
                        return;
                    }
                    self->loadNotesWith(password, path, answer, true, done);
                });
        } catch (const std::exception& e) {
            failed(describe(e));
        }
    };
    try {
        loadNotesFile(path, keyText(settings_, password), passphrase)
            .then(this, [this, path, passphrase, asked, done, failed, askAndRetry](const LoadResult& result) {
                if (result.key)
                    encryptionKey = *result.key;
                switch (result.status) {
                case LoadResult::Loaded:
                    passphrase_ = result.version == NotesFileV2::kVersion ? passphrase : std::nullopt;
                    passphraseFile_ = path;
                    fileContent = result.document;
                    notesContent = result.document;
                    parseHtmlContent();
                    if (unreadableFile_ == path)
                        unreadableFile_.reset();
                    debugLog(QStringLiteral("Notizen erfolgreich entschlüsselt und geladen!"));
                    if (done)
                        done(LoadStatus::loaded, QString());
                    return;
                case LoadResult::Missing:
                    fileContent.clear();
                    if (done)
                        done(LoadStatus::missing, QString());
                    return;
                case LoadResult::PassphraseNeeded:
                    askAndRetry();
                    return;
                case LoadResult::PassphraseWrong:
                    // A remembered passphrase that no longer fits: ask the user.
                    if (!asked) {
                        askAndRetry();
                        return;
                    }
                    showMessage(QStringLiteral("Passphrase falsch oder Datei verändert."), 4);
                    failed(result.error);
                    return;
                case LoadResult::Failed:
                    failed(result.error);
                    return;
                }
            });
    } catch (const std::exception& e) {
        failed(describe(e));
    }
}

// ---- passphrase of the current file -------------------------------------------------

void MyHomePageState::setPassphrase(Done done)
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
    if (!services_.passphrasePrompt) {
        reportUncaught(QStringLiteral("setPassphrase"), QStringLiteral("no passphrase dialog is available"));
        finish();
        return;
    }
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
    if (!passphrase_) {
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
    const std::optional<QString> previous = passphrase_;
    passphrase_ = passphrase;
    const QString path = *currentFilePath;
    saveNotes(passwordFor(path), path, [this, previous, doneMessage, done](const StorageOutcome& outcome) {
        if (outcome.ok) {
            showMessage(doneMessage, 4);
        } else {
            passphrase_ = previous;
            showMessage(QStringLiteral("Fehler beim Speichern der Datei: ") + outcome.error, 4);
        }
        if (done)
            done();
    });
}

} // namespace kestrova
