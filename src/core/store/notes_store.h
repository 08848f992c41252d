#pragma once
// The notes store: the one owner of a notes list and of the encrypted notes
// file it belongs to. The app and the CLI both work through it.
//
// It owns
//   - the path of the notes file and the key text for it (from the settings;
//     the password is the file's base name),
//   - the base: the document and the file identity (size, modification time,
//     SHA-256 of the bytes) as last read from or written to disk,
//   - the working document and its entries, the one parsed copy, changed in
//     place when an entry is added or removed,
//   - the changes made since the base, which a save merges with whatever
//     another writer put into the file in the meantime.
//
// Working document: an add puts the new entry's text in front of it; a
// removal makes it the write-back of the remaining entries (outer HTML
// joined with "\n"). It is kept as the added texts in front of an untouched
// tail and is written out in one pass only when it is needed (save, export).
//
// Saving: under an inter-process lock beside the file ("<file>.lock", stale
// after kStaleLockMs, so a killed writer never blocks the file for good) the
// file is read again. When its bytes equal the base, the working document is
// written as it is. Otherwise the disk document is decrypted and merged:
// result = the entries on disk, plus the entries added here since the base
// (in front, newest first), minus the entries removed here since the base,
// an entry being identified by its whole outer HTML. A file on disk that
// cannot be read under the key text is neither merged nor overwritten: the
// save fails. The write is atomic; a file the store creates is readable by
// its owner only, a replaced file keeps its mode.
//
// Passphrase: the store carries the passphrase of its file (see notes_file.h
// for the two versions). An open tries it on a file that has one and reports
// passphraseNeeded (none set) or passphraseWrong (it does not match, or the
// file was changed); an open of a file without one clears it. Saves write
// version 2 with it, version 1 without, and read the file on disk with it for
// merging. It is never logged.
//
// Key derivation, encryption, parsing and file work run off the calling
// thread; the store's operations run one after another in the order they
// were started, and their results are applied on the thread the store lives
// on (which must run an event loop). Entries change only on that thread.
#include "core/config/settings.h"
#include "core/notes/note_entry.h"
#include "core/store/comment_index.h"
#include "core/store/file_identity.h"
#include "core/store/file_lock.h"
#include "core/store/load_job.h"
#include "core/store/notes_merge.h"
#include "core/store/save_job.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kestrova {

class NotesFileWatcher;

// ---- The rules of notes files ---------------------------------------------

// The name of the notes file in the documents folder, also proposed when
// saving under a new name.
inline const QString kDefaultNotesFileName = QStringLiteral("kestrova.notelist.txt");
// The working document before any file has been read.
inline const QString kStartDocument = QStringLiteral(" ");
// The password of a notes file: the last component of its path, extension
// included. Empty for a path that ends in a separator.
QString notesPasswordOf(const QString& path);
// The default notes file in the documents folder `documentsDir`.
QString defaultNotesFilePath(const QString& documentsDir);

class NotesStore : public NoteEntrySource {
    Q_OBJECT
public:
    // How long a lock file may stand before another writer takes it over.
    static constexpr int kStaleLockMs = NotesFileLock::kStaleLockMs;
    // How long a save waits for the lock before it fails.
    static constexpr int kLockWaitMs = NotesFileLock::kLockWaitMs;

    struct Outcome {
        bool ok = false;
        bool fileFound = true;  // open: false when there was no file at the path
        bool unreadable = false; // save: the file on disk could not be read, so it was left alone
        bool passphraseNeeded = false; // open: the file has a passphrase and none is set
        bool passphraseWrong = false;  // open: the passphrase set does not match, or the file was changed
        QString error;          // why it failed (empty on success)
    };
    using Done = std::function<void(const Outcome&)>;

    explicit NotesStore(const Settings& settings, QObject* parent = nullptr);
    ~NotesStore() override;

    // ---- reading ----------------------------------------------------------
    const NoteEntryList& entries() const override { return entries_; }
    // The notes file this store belongs to (set by open and saveAs).
    const std::optional<QString>& path() const { return path_; }
    // The working document, written out in one pass.
    QString document() const;
    // The document as last read from or written to disk; kStartDocument
    // before any; the empty text after a load that failed. A missing file
    // leaves it as it was. Written out in one pass when it is kept in parts.
    QString savedDocument() const;
    // Whether the working list differs from the file as last read or written.
    bool hasUnsavedChanges() const { return !edits_.empty() || replaced_; }
    // The passphrase that opens the file and that saves write with (nullopt:
    // none, version 1). An empty text counts as none.
    const std::optional<QString>& passphrase() const { return passphrase_; }
    void setPassphrase(const std::optional<QString>& passphrase);
    // The version of the file as last read or written (1 or 2; 0 before any).
    int fileVersion() const { return version_; }
    // Whether an operation is running or waiting.
    bool busy() const { return running_ || !queue_.empty(); }
    // Whether an entry already carries exactly the comment that `note` would
    // get (answered from an index of the entries' comments).
    bool containsNote(const QString& note) const;
    // The same among the entries of the page `address` shows: the rule that
    // keeps addEntry from adding a note twice (duplicate_rule.h).
    bool containsNoteOnPage(const QString& note, const QString& address) const;

    // ---- operations -------------------------------------------------------
    // Reads the notes file at path and makes it this store's file. Success
    // replaces the working list (entriesReset), also when there is no file
    // (fileFound false: the list stays and counts as unsaved). A failure
    // (unreadable, other key text, damaged) keeps the working list (with no
    // unsaved changes), empties the saved document and makes the file count
    // as unreadable. Signals:
    // loaded or loadFailed.
    void open(const QString& path, Done done = {});
    // open() of the current path.
    void reload(Done done = {});

    // Adds an entry for `note` in front of the working document unless the
    // note is empty or an entry of the same page holds it already
    // (containsNoteOnPage). Its id is unique in
    // the list (uniqueEntryId). The new entry is written to the debug log.
    // Returns whether an entry was added. `quoteContexts` goes with the
    // entry as the contexts of its quotes (see makeNoteEntry).
    bool addEntry(const QDateTime& now, const QString& address, const std::optional<QString>& title,
                  const QString& note, const QString& quoteContexts = QString());
    // Removes every entry whose id is `id`; returns how many.
    int removeEntriesWithId(const QString& id);
    // Removes the entry at `index`; false when there is none.
    bool removeEntryAt(int index);
    // Takes `document` as the list, as if it had been read (saved and working
    // document both become it). The next save writes it without merging.
    void adoptDocument(const QString& document);

    // Writes the working document to the current path, merged with the file
    // on disk as described above. Signals: saved or saveFailed.
    void save(Done done = {});
    // Writes to `path`: as save() when `path` is the store's file at this
    // operation's turn, otherwise as saveAs().
    void saveTo(const QString& path, Done done = {});
    // Writes the working document to `path` without merging (a file there is
    // replaced) and makes `path` the store's file.
    void saveAs(const QString& path, Done done = {});

    // While on, a change of the file on disk (another writer, a sync tool)
    // is read and taken into the list: replacing it when there are no
    // unsaved changes, merged with them otherwise (signal merged). The
    // store's own writes and mere touches are recognised by SHA-256.
    void setWatching(bool on);

    // Runs `job` off this thread in this store's turn: after every
    // operation started before it, before any started after it. The job
    // works on the notes file itself and takes the file's lock for that
    // (see sync/notes_sync.h); it returns whether it rewrote the file, which
    // is then taken into the list as a change by another writer (while
    // watching). `done` runs on this thread afterwards.
    void runFileJob(std::function<bool()> job, std::function<void()> done = {});

Q_SIGNALS:
    // A key was derived (the key of the file read, or of the file written).
    void keyDerived(const QByteArray& key);
    void loaded(const QString& path, bool fileFound);
    void loadFailed(const QString& path, const QString& error);
    void saved(const QString& path);
    void saveFailed(const QString& path, const QString& error);
    // Entries written by someone else were taken from the file; newEntries
    // is how many entries the list did not show before.
    void merged(int newEntries);

private:
    // The file as last read or written: its document is `front` (newest
    // last, each put in front of the rest) followed by `document`.
    struct Base {
        QString document = kStartDocument;
        NotesFileIdentity identity;
        bool readable = true;
        std::vector<QString> front;
    };

    // What a save needs to know of the list as it started once its result
    // is in.
    struct SaveStart {
        std::size_t applied = 0;  // edits it wrote
        std::size_t frontAt = 0;  // texts in front it wrote
        int frontEntriesAt = 0;
        bool wasReplaced = false;
        CommentIndex comments;
        std::optional<QString> passphrase;
    };

    void enqueue(std::function<void()> op);
    void runNext();
    void finish(const Done& done, const Outcome& outcome);
    void setPath(const QString& path);

    // Among all entries, or those of the page `page` (a pageKey) when set.
    bool containsCommentKey(const QString& key, const std::optional<QString>& page = std::nullopt) const;

    void startLoad(const QString& path, Done done);
    void applyLoad(const QString& path, LoadedNotes& loaded, const Done& done);
    void startSave(const QString& path, bool merge, Done done);
    SaveRequest saveRequest(const QString& path, bool merge) const;
    void applySave(const QString& path, SavedNotes& saved, const SaveStart& start, const Done& done);
    void keepLaterEdits(const SavedNotes& saved, const SaveStart& start);
    void startCheck();
    void applyCheck(const QString& path, LoadedNotes& loaded);

    void resetEntries(NoteEntryList entries, CommentIndex index);
    void insertEntries(int at, NoteEntryList entries);
    void eraseEntry(int index);
    void becomeWriteBack();
    void becomeDocument(QString document);
    // Makes the edits after the first `applied` the only edits, on top of
    // a new tail document with its entries; returns how many entries the
    // list did not show before.
    int rebase(const QString& document, NoteEntryList entries, CommentIndex index, std::size_t applied);
    // Counts every entry of the working list as added since the base.
    void markAllUnsaved();
    QString keyTextFor(const QString& path) const;

    Settings settings_;
    std::optional<QString> path_;
    std::optional<QString> passphrase_;
    std::optional<QString> fileOpensWith_; // the passphrase of the file as last read or written
    int version_ = 0;
    Base base_;
    NoteEntryList entries_;
    CommentIndex comments_;
    QHash<QString, int> ids_; // how many entries carry each id (old files may have twins)
    // Working document = front_ (newest last, each put in front of the rest)
    // followed by tail_, or by the write-back of the entries after the
    // front's entries when writeBack_ is set.
    std::vector<QString> front_;
    int frontEntries_ = 0;
    QString tail_ = kStartDocument;
    bool writeBack_ = false;
    std::vector<NotesEdit> edits_;
    bool replaced_ = false; // adoptDocument: the next save writes without merging

    std::deque<std::function<void()>> queue_;
    bool running_ = false;
    bool checkQueued_ = false;
    NotesFileWatcher* watcher_ = nullptr;
};

} // namespace kestrova
