// Saving and opening notes files, and the encrypted notes file underneath.
#include "app/my_home_page_state.h"

#include "core/debug_log.h"
#include "core/notes_file.h"

#include <QFileInfo>
#include <exception>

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
    auto finish = [done]() {
        if (done)
            done();
    };
    auto fail = [this, finish](const QString& error) {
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
        webViewController_->getTitle([this, path = *path, now, finish, fail](std::optional<QString> title) {
            try {
                addNoteEntry(notesContent, now, addressController.text(), title, noteTextController.text());
                // The write runs on; its outcome is reported when it is known.
                saveNotes(passwordFor(path), path, [this, path, finish](const StorageOutcome& outcome) {
                    if (outcome.ok)
                        showMessage(QStringLiteral("Text erfolgreich gespeichert in: ") + path, 4);
                    else
                        showMessage(QStringLiteral("Fehler beim Speichern der Datei: ") + outcome.error, 4);
                    finish();
                });
                setState([this, &path]() {
                    fileContent = notesContent;
                    currentFilePath = path;
                    parseHtmlContent();
                });
            } catch (const std::exception& e) {
                fail(describe(e));
            }
        });
    };

    // A file that could not be read is not written over without asking.
    if (saveAs || !currentFilePath || currentFileUnreadable_) {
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
                        currentFileUnreadable_ = false;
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
    if (!QFileInfo::exists(path)) {
        debugLog(QStringLiteral("Datei existiert NICHT unter diesem Pfad: ") + path);
        if (done)
            done();
        return;
    }
    loadNotes(passwordFor(path), path, [this, path, done](LoadStatus status, const QString& error) {
        setState([this]() { notesContent = fileContent; });
        if (status == LoadStatus::failed)
            debugLog(QStringLiteral("Fehler beim Laden der Datei: ") + error);
        else
            debugLog(QStringLiteral("Datei erfolgreich geladen: ") + path);
        if (done)
            done();
    });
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
}

// ---- the encrypted notes file -------------------------------------------------

void MyHomePageState::saveNotes(const QString& password, const QString& path, StorageDone done)
{
    // The key derivation, the encryption and the write run off the UI thread
    // on the document as it is now; writes of one path keep their start order.
    saveNotesFile(path, keyText(settings_, password), notesContent)
        .then(this, [this, done](const SaveResult& result) {
            if (!result.key.isEmpty())
                encryptionKey = result.key;
            if (result.ok)
                debugLog(QStringLiteral("Notizen erfolgreich verschlüsselt und gespeichert!"));
            else
                debugLog(QStringLiteral("Fehler beim Speichern der Notizen"));
            if (done)
                done({result.ok, result.error});
        });
}

void MyHomePageState::loadNotes(const QString& password, const QString& path, LoadDone done)
{
    if (password.isEmpty()) {
        if (done)
            done(LoadStatus::skipped, QString());
        return;
    }
    loadNotesFile(path, keyText(settings_, password)).then(this, [this, done](const LoadResult& result) {
        if (result.key)
            encryptionKey = *result.key;
        LoadStatus status = LoadStatus::failed;
        switch (result.status) {
        case LoadResult::Loaded:
            fileContent = result.document;
            notesContent = result.document;
            parseHtmlContent();
            currentFileUnreadable_ = false;
            debugLog(QStringLiteral("Notizen erfolgreich entschlüsselt und geladen!"));
            status = LoadStatus::loaded;
            break;
        case LoadResult::Missing:
            fileContent.clear();
            status = LoadStatus::missing;
            break;
        case LoadResult::Failed:
            debugLog(QStringLiteral("Fehler beim Laden/Entschlüsseln der Notizen"));
            fileContent.clear();
            currentFileUnreadable_ = true;
            status = LoadStatus::failed;
            break;
        }
        if (done)
            done(status, result.error);
    });
}

} // namespace kestrova
