#pragma once
// The notes store: the one owner of a notes list and of the encrypted notes
// file it belongs to. The app and the CLI both work through it.
//
// It owns
//   - the path of the notes file and the key text for it (from the settings;
//     the password is the file's base name),
//   - the base: the document and the file identity (size, modification time,
//     SHA-256 of the bytes) as last read from or written to disk,
//   - the list: the live notes, each with its identity (note_identity.h),
//     and what the list keeps besides them (kept_notes.h: the trash and
//     every note's earlier wordings).
//
// The document is what a save derives from the list (notesDocumentOf): the
// entries added in front of the text the rest of the list was read from,
// as long as none of those was removed or edited, else every entry written
// back; then the data the list keeps beside its entries
// (notes_document_data.h).
//
// Saving: under an inter-process lock beside the file ("<file>.lock", stale
// after kStaleLockMs, so a killed writer never blocks the file for good) the
// file is read again. When its bytes equal the base, the document is
// written as it is. Otherwise the disk document is decrypted and merged
// with the list by the three-way merge of note_list_merge.h (the base, the
// list, the file): an edit, a removal, a restore each travel, an edit on
// one side beats a removal on the other, two edits keep both wordings. A
// file on disk that cannot be read under the key text is neither merged nor
// overwritten: the save fails. The write is atomic; a file the store
// creates is readable by its owner only, a replaced file keeps its mode.
//
// Changes: add, edit, remove (to the trash), restore from the trash, take
// an entry out for good and put one back at a place; each is one small step
// that the undo commands (note_commands.h) invert.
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
#include "core/anchor/quote_anchor.h"
#include "core/config/settings.h"
#include "core/notes/note_entry.h"
#include "core/store/comment_index.h"
#include "core/store/entry_id_counts.h"
#include "core/store/file_identity.h"
#include "core/store/file_lock.h"
#include "core/store/load_job.h"
#include "core/notes/kept_notes.h"
#include "core/store/note_list_merge.h"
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
    // The document of the list (see above), as a save writes it.
    QString document() const;
    // The document as last read from or written to disk; kStartDocument
    // before any; the empty text after a load that failed. A missing file
    // leaves it as it was.
    QString savedDocument() const { return base_.document; }
    // Whether the list differs from the file as last read or written.
    bool hasUnsavedChanges() const { return revision_ != savedRevision_ || replaced_; }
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

    // Adds an entry for `note` in front of the list unless the
    // note is empty or an entry of the same page holds it already
    // (containsNoteOnPage). Its id is unique in
    // the list (uniqueEntryId). The debug log names the new entry by its id.
    // Returns whether an entry was added. `quoteContexts` goes with the
    // entry as the contexts of its quotes (see makeNoteEntry).
    bool addEntry(const QDateTime& now, const QString& address, const std::optional<QString>& title,
                  const QString& note, const QString& quoteContexts = QString());
    // Gives the entry at `index` a new page title and/or note text; it keeps
    // its id, address, date and place, shows `now` as its edit date, and its
    // wording before goes to its history. An entry whose id another entry
    // shares gets an id of its own. False when there is no such entry or
    // nothing changes.
    bool editEntryAt(int index, const QDateTime& now, const std::optional<QString>& title,
                     const std::optional<QString>& note);
    // The same, with the contexts of the note's quotes taken from
    // `quoteContexts` (those whose quote the note holds) instead of the
    // entry's own; also an edit when only they change.
    bool editEntryAt(int index, const QDateTime& now, const std::optional<QString>& title,
                     const std::optional<QString>& note, const std::vector<QuoteSelector>& quoteContexts);
    // Moves every entry whose id is `id` to the trash; returns how many.
    int removeEntriesWithId(const QString& id, const QDateTime& now = QDateTime::currentDateTime());
    // Moves the entry at `index` to the trash; false when there is none.
    bool removeEntryAt(int index, const QDateTime& now = QDateTime::currentDateTime());
    // Takes `document` as the list, as if it had been read (saved and working
    // document both become it). The next save writes it without merging.
    void adoptDocument(const QString& document);

    // ---- single steps (for undo) -----------------------------------------
    // The position of the entry with identity... the first entry whose id is
    // `id`, or -1.
    int indexOfId(const QString& id) const;
    // Puts `entry` at `index` (clamped to the list) as it is.
    void insertEntryAt(int index, const NoteEntry& entry);
    // Takes the entry at `index` out of the list, not to the trash.
    std::optional<NoteEntry> takeEntryAt(int index);
    // Replaces the entry at `index` as it is (wording, edit date, id).
    bool replaceEntryAt(int index, const NoteEntry& entry);

    // ---- trash and history -----------------------------------------------
    // The trash, newest removal first, and the earlier wordings of each note
    // (read from the document when first asked for).
    const KeptNotes& kept() const;
    // Puts the trash item at `index` back into the list where it stood and
    // returns its position in the list; -1 when there is none. It goes after
    // the note it followed if that one lives, else in front of the one that
    // followed it, else to its old position (within the list). A note whose
    // id was given again meanwhile gets an id of its own.
    int restoreTrashedAt(int index);
    // Deletes the trash item at `index` for good.
    bool deleteTrashedAt(int index);
    // Deletes every trash item; returns how many.
    int emptyTrash();
    // Puts a trash item (back) at `index` of the trash.
    void insertTrashed(int index, const TrashedNote& item);
    // The earlier wordings of the entry at `index`, newest first.
    std::vector<NoteWording> historyAt(int index) const;
    // Makes the earlier wording `which` (of historyAt) the entry's wording,
    // as an edit.
    bool restoreWordingAt(int index, int which, const QDateTime& now);
    // Of an entry with two wordings (hasOtherWording), keeps its own
    // (keepOther false) or the other; the one not kept goes to its history.
    bool keepWordingAt(int index, bool keepOther, const QDateTime& now);
    // Makes `wordings` (newest first; empty: none) the earlier wordings of
    // note `id`, as an undo of an edit puts them back.
    void setHistoryOf(const QString& id, std::vector<NoteWording> wordings);
    // How many days a trash item is kept (from the settings).
    int trashDays() const { return settings_.trashDays; }
    // From the next save on (the settings changed).
    void setTrashDays(int days) { settings_.trashDays = days; }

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
    // is how many notes the list did not show before or showed otherwise
    // (edited, with a second wording, other tags).
    void merged(int newEntries);
    // The entry at `index` changed in place (edit); the trash or the
    // histories changed.
    void entryChanged(int index);
    void keptChanged();

private:
    // The file as last read or written.
    struct Base {
        QString document = kStartDocument;
        NotesFileIdentity identity;
        bool readable = true;
    };

    // What a save needs to know of the list as it started once its result
    // is in.
    struct SaveStart {
        quint64 revision = 0;
        QString document;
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
    void applySave(const QString& path, SavedNotes& saved, const SaveStart& start, const Done& done);
    void startCheck();
    void applyCheck(const QString& path, LoadedNotes& loaded);

    // The list becomes `entries` (`ids` their id counts), read from `body`
    // behind `inFront` entries, with `kept` as its kept notes' text.
    void resetList(NoteEntryList entries, CommentIndex index, EntryIdCounts ids, NotesBody body, std::size_t inFront,
                   QString kept);
    // The list becomes a merge's result; returns how many entries it did
    // not show before.
    int takeMerge(NotesDocumentMerge merge);
    void countIn(const NoteEntry& entry);
    void countOut(const NoteEntry& entry);
    void changed() { ++revision_; }
    KeptNotes& keptForChange();
    // Where restoreTrashedAt puts `item` back.
    int restorePositionOf(const TrashedNote& item) const;
    // The position of the entry with `id` closest to `hint`; -1 for none.
    int indexOfIdNear(const QString& id, int hint) const;
    QString keptText() const;
    QString keyTextFor(const QString& path) const;

    Settings settings_;
    std::optional<QString> path_;
    std::optional<QString> passphrase_;
    std::optional<QString> fileOpensWith_; // the passphrase of the file as last read or written
    int version_ = 0;
    Base base_;
    NoteEntryList entries_;
    CommentIndex comments_;
    EntryIdCounts ids_;
    // The entries before bodyStart_ were added in front of the rest. The
    // rest was read from body_ and is unchanged since, unless
    // bodyWrittenBack_: then it is written back entry by entry.
    NotesBody body_ = NotesBody(kStartDocument);
    std::size_t bodyStart_ = 0;
    bool bodyWrittenBack_ = false;
    // The rest of the list from now on written back.
    void writeBackFrom(std::size_t start);
    // The kept notes: as read (their text), parsed when first needed; after
    // a change the text is written again from kept_ when next asked for
    // (keptTextStale_), once per change.
    mutable QString keptText_;
    mutable std::optional<KeptNotes> kept_;
    mutable bool keptTextStale_ = false;
    quint64 revision_ = 0;
    quint64 savedRevision_ = 0;
    bool replaced_ = false; // adoptDocument: the next save writes without merging

    std::deque<std::function<void()>> queue_;
    bool running_ = false;
    bool checkQueued_ = false;
    NotesFileWatcher* watcher_ = nullptr;
};

} // namespace kestrova
