#pragma once
// The notes session: the notes file the home screen works on, through the
// one notes store that owns its list. It saves the note field as a new entry,
// opens a file (the default one at start, or one picked in the open dialog),
// saves under a new name, reloads, opens an entry's link and removes entries,
// and sets or removes the file's passphrase.
//
// Depends on (given in the constructor, never owned; a missing service makes
// the operation that needs it fail, as described below): the note and the
// address field's text controllers, the browser state (the page title for a
// new entry; a tapped link opens there), the file dialogs, the documents
// folder, the URL launcher, the passphrase prompt and the clock. The store is
// its own (store()), made with the settings' key texts.
//
// Contract:
//   - currentFilePath(): the file a plain save writes and a reload reads.
//     Unset until the start-up load; then set by that load, by every path
//     picked in a dialog and by every save (currentFileChanged). Never
//     cleared, also not when a load fails.
//   - saveTextToFile(saveAs) runs pick path → page title → add the entry and
//     write → report, and ends in exactly one of notesSaved, saveCancelled
//     and saveFailed, each after its message ("Text erfolgreich gespeichert
//     in: " + path, or "Diese Notiz gibt es schon." when an entry of the
//     page holds the note already; "nicht gespeichert / Speichern
//     abgebrochen."; "Fehler beim Speichern der Datei: " + reason; 4 s).
//     The entry's address is the page shown (PageBrowser::shownPageAddress);
//     with none shown a note is not saved, and nothing written.
//   - A file that could not be read is never replaced by a plain save: one
//     that wants its passphrase asks for it (again after a wrong one) and
//     then merges as any save; otherwise, or when none is given, the save
//     dialog comes (titled unreadableSaveTitle(), proposing a free name
//     beside it). Picking the unreadable file anyway asks
//     confirmReplaceUnreadable (the default keeps it); replaced, a copy of
//     it is kept beside it (backup_copy.h) and the message names it. A path
//     picked in the dialog may replace what is there; a plain save merges
//     with the file.
//   - loadInitialFileContent(open) and updateFileContentDisplay() end with
//     loadFinished (status none when no path was picked or found). A failed
//     open or reload sets fileLoadError() ("Datei konnte nicht gelesen
//     werden: " + the German reason of notesFileErrorText; an open also
//     shows it 4 s); a file loaded or found missing, or a successful save,
//     clears it (fileLoadErrorChanged).
//   - saveNotes / loadNotes are the single steps on one file, reporting in
//     the debug log only; loadNotes asks the passphrase prompt when the file
//     needs a passphrase the store does not carry (or carries a wrong one).
//   - Entries added or removed reach views through the store's
//     NoteEntrySource signals; outside changes taken in by the store's watch
//     are told as notesTakenOver, with the message "Notizen aus der Datei
//     übernommen: " + count (3 s).
//   - All work on the store happens on the thread the session lives on. A
//     store still busy when the session goes is deleted once it is idle.
#include "app/services/page_browser.h"
#include "app/services/platform_services.h"
#include "app/services/text_controller.h"
#include "core/notes/notes_document.h"
#include "core/store/notes_store.h"
#include "core/config/recent_files.h"
#include "core/config/settings.h"

#include <QDateTime>
#include <QFuture>
#include <QMap>
#include <QObject>
#include <optional>

namespace kestrova {

class NoteChanges;

// What the home screen lends the notes session.
struct NotesSessionDeps {
    TextController* noteTextController = nullptr;
    TextController* addressController = nullptr;
    PageBrowser* browser = nullptr;
    FileDialogs* fileDialogs = nullptr;
    DocumentsDirectory* documentsDirectory = nullptr;
    UrlLauncher* urlLauncher = nullptr;
    PassphrasePrompt* passphrasePrompt = nullptr;
    const Clock* clock = nullptr;   // null: the system clock
    UnsavedChangesPrompt* unsavedChangesPrompt = nullptr; // null: unsaved changes are dropped without asking
    // The files opened or saved last: the start opens the newest that still
    // exists (else the default file), and each file loaded or saved goes in
    // front. Null: none kept.
    RecentFiles* recentFiles = nullptr;
};

class NotesSession : public QObject {
    Q_OBJECT
public:
    NotesSession(const Settings& settings, const NotesSessionDeps& deps, QObject* parent = nullptr);
    ~NotesSession() override;

    // Gives the contexts of a note's quotes (quote_contexts.h) for the entry
    // a save adds; unset, entries are added without.
    void setQuoteContexts(std::function<QString(const QString& note)> contexts) { quoteContexts_ = std::move(contexts); }
    NotesStore* store() const { return store_; }
    // The changes of this window that can be undone (adding, editing,
    // removing and restoring notes).
    NoteChanges* changes() const { return changes_; }
    const std::optional<QString>& currentFilePath() const { return currentFilePath_; }
    // The key derived last (by a save or by a load that got as far as the salt).
    const std::optional<QByteArray>& encryptionKey() const { return encryptionKey_; }
    // Whether the current notes file failed to load: a plain save then asks
    // for a path instead of writing over it.
    bool currentFileUnreadable() const { return currentFilePath_ && unreadableFile_ == *currentFilePath_; }
    // Whether the current file could not be read for want of its passphrase
    // (none given, or a wrong one): reloadFile() asks for it again.
    bool currentFileWantsPassphrase() const { return currentFileUnreadable() && unreadableForPassphrase_; }
    // Whether the notes are saved with a passphrase (the store carries it).
    bool hasPassphrase() const { return store_->passphrase().has_value(); }
    // Why the notes file opened last could not be read; empty otherwise.
    QString fileLoadError() const { return fileLoadError_; }
    // Whether the list has changes that are not in the file yet
    // (unsavedChangesChanged tells when this changes).
    bool hasUnsavedChanges() const { return store_->hasUnsavedChanges(); }

    // Whether the note field holds exactly the note saved last (a save of it
    // succeeded, as a new entry or as one the page had already).
    bool holdsJustSavedNote(const QString& text) const;
    // Whether the note field holds text that is in no saved note: not blank,
    // not the note saved last, and held by no entry of the page shown (of
    // any page while none is shown).
    bool hasUnsavedNote() const;

    // Runs `proceed` once what would be lost is settled: a note not yet
    // saved (hasUnsavedNote) is asked about first ("Notiz speichern?"):
    // "save" saves it as "Save to my Notes" does, which writes every other
    // change too, and `proceed` runs only when that save succeeded;
    // "discard" goes on to the unsaved changes. Those are asked about
    // ("Änderungen an … speichern?") when there are any: "save" writes them
    // as a plain save writes them and `proceed` runs only when that save
    // succeeded (a failure shows its message); "discard" runs `proceed`.
    // "cancel" ends either question without `proceed`. `proceed` runs on
    // this thread, also when it is called at once.
    void settleUnsavedChanges(std::function<void()> proceed);
    // The session ends (logout): the unsaved note becomes an entry of the
    // page shown at once, with `title` as its page title, without asking.
    // True when an entry was added.
    bool addUnsavedNoteNow(const std::optional<QString>& title);

    // The title of the save dialog a plain save opens for an unreadable file.
    static QString unreadableSaveTitle() { return tr("Datei nicht lesbar – neu speichern unter"); }
    // The allowed extensions of the file dialogs and the proposed file name.
    static QStringList notesFileExtensions() { return {QStringLiteral("ksvn"), QStringLiteral("txt")}; }
    static QString proposedFileName() { return kDefaultNotesFileName; }

    // How a load ended. none: no path was picked or could be found.
    enum class LoadStatus { loaded, missing, failed, skipped, none };
    Q_ENUM(LoadStatus)
    struct LoadOutcome {
        LoadOutcome(LoadStatus s = LoadStatus::none, const QString& e = QString()) : status(s), error(e) {}
        LoadStatus status;
        QString error;   // failed: why
    };
    struct StorageOutcome {
        bool ok = false;
        QString error;
        bool unreadable = false;   // the file on disk could not be read and was left alone
    };
    // Writes the working document to `path`: merged with the file when path
    // is the store's file (unless `replace`), otherwise replacing what is
    // there. Logs "Notizen erfolgreich verschlüsselt und gespeichert!" or
    // "Fehler beim Speichern der Notizen". A path without a file name fails.
    QFuture<StorageOutcome> saveNotes(const QString& path, bool replace = false);
    // Reads `path` into the store. skipped: the path names no file (nothing
    // happens); missing: no file there; failed: logs "Fehler beim
    // Laden/Entschlüsseln der Notizen", and the file counts as unreadable;
    // loaded: logs "Notizen erfolgreich entschlüsselt und geladen!".
    QFuture<LoadOutcome> loadNotes(const QString& path);

public Q_SLOTS:
    void saveTextToFile(bool saveAs = false);
    void loadInitialFileContent(bool open = false);
    // Reads the current file again when it exists (entries removed since
    // the last save come back), without a message. The notes tab's failure
    // text follows the outcome.
    void updateFileContentDisplay();
    // Ctrl+O and Ctrl+R: loadInitialFileContent(true) and
    // updateFileContentDisplay() after settleUnsavedChanges.
    void openFile();
    // Opens the notes file at `path` (the home menu's "Zuletzt geöffnet"),
    // after settleUnsavedChanges, as Ctrl+O does with a picked file.
    void openPath(const QString& path);
    void reloadFile();
    // A tap on an entry's link: the entry's comment goes into the note field
    // (with the messages and log lines of the three outcomes), then the link
    // opens in the browser when some application can open it.
    void handleLinkTap(const std::optional<QString>& href, const QMap<QString, QString>& attributes,
                       const std::optional<HtmlElement>& element);
    // Removes every entry with the id / the one entry at index (to the
    // trash, undoable): "Notiz entfernt." with "Rückgängig" (4 s); 2 s
    // without it when there was no such entry.
    void removeDiv(const QString& id);
    void removeEntryAt(int index);
    // Passphrase of the current file: set (asked twice) or removed (after a
    // confirmation); the file is written again at once (passphraseChanged).
    void setPassphrase();
    void removePassphrase();
    // Starts the store's watch of the file (see NotesStore::setWatching).
    void startWatching();

Q_SIGNALS:
    // A text for the message bar, shown for `seconds`.
    void message(const QString& text, int seconds);
    // The same with a button `actionText` that runs `action`.
    void messageWithAction(const QString& text, int seconds, const QString& actionText, std::function<void()> action);
    void currentFileChanged(const QString& path);
    void notesSaved(const QString& path);
    void saveCancelled();
    void saveFailed(const QString& error);
    void loadFinished(const QString& path, kestrova::NotesSession::LoadStatus status);
    void fileLoadErrorChanged(const QString& error);
    void notesTakenOver(int newEntries);
    void passphraseChanged(bool hasPassphrase);
    void unsavedChangesChanged(bool unsaved);

private:
    // One save on its way through the steps.
    struct SaveTarget {
        SaveTarget(const QString& p = QString(), bool r = false) : path(p), replace(r) {}
        QString path;
        bool replace = false;   // picked in the dialog: may replace what is there
        QDateTime now;
        std::optional<QString> title;
        std::optional<QString> note;   // the note this save was for
        bool repeated = false;         // an entry of the page held it already
        std::optional<QString> backup; // the copy kept of an unreadable file it replaces
    };
    void saveNoteThen(bool saveAs, std::function<void()> proceed);
    QFuture<SaveTarget> pickSavePath(bool saveAs);
    QFuture<SaveTarget> pickInSaveDialog(bool saveAs);
    QFuture<SaveTarget> confirmReplaceUnreadable(const QString& path);
    QFuture<bool> unlockWithPassphrase(const QString& path);
    QFuture<SaveTarget> withPageTitle(SaveTarget target);
    QFuture<SaveTarget> addNoteAndWrite(SaveTarget target);
    void reportSaved(const SaveTarget& target);
    void reportSaveCancelled();
    void reportSaveFailed(const QString& error);

    QFuture<QString> pickOpenPath(bool open);
    void reportLoad(const QString& path, const LoadOutcome& outcome);
    QFuture<LoadOutcome> openWith(const QString& path, bool asked);
    QFuture<LoadOutcome> askPassphraseAndOpen(const QString& path);
    LoadOutcome loadFailed(const QString& path, const QString& error, bool forPassphrase);

    void rewriteWithPassphrase(const std::optional<QString>& passphrase, const QString& doneMessage);
    void takeOverFromFile(int newEntries);
    void setCurrentFilePath(const QString& path);
    void setFileLoadError(const QString& error);
    void updateLoadError(const LoadOutcome& outcome);
    void checkUnsavedChanges();
    void reportRemoved(bool removed);
    void settleStoreChanges(std::function<void()> proceed);
    void saveChangesThen(std::function<void()> proceed);

    NotesSessionDeps deps_;
    std::function<QString(const QString&)> quoteContexts_;
    NotesStore* store_;
    NoteChanges* changes_;
    std::optional<QString> currentFilePath_;
    std::optional<QByteArray> encryptionKey_;
    std::optional<QString> unreadableFile_;   // the file whose last load failed
    bool unreadableForPassphrase_ = false;    // ... for want of its passphrase (none given, or a wrong one)
    QString fileLoadError_;
    bool unsaved_ = false;
    std::optional<QString> lastSavedNote_; // the note field's text at the last save of a note
};

} // namespace kestrova
