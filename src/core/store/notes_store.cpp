/*
 * Holds the open notes list in memory and carries it between the file and its views. Loads, saves
 * and file checks go through one queue, and the result of a job is applied on the store's thread
 * before the next operation begins. Edits of the list do not queue, so they can happen while a job
 * runs; a save notices them by comparing revision_ with its value at the start. The list, its
 * counts of comments and ids and the text in body_ must stay in step, which resetList,
 * insertEntryAt, takeEntryAt and replaceEntryAt see to.
 */
#include "core/store/notes_store.h"

#include "core/config/debug_log.h"
#include "core/notes/duplicate_rule.h"
#include "core/notes/page_address.h"
#include "core/notes/notes_document.h"
#include "core/notes/own_form_reader.h"
#include "core/notesfile/notes_file.h"
#include "core/notes/note_wording.h"
#include "core/notes/quote_contexts.h"
#include "core/notes/notes_document_data.h"
#include "core/store/file_watcher.h"

#include <QFileInfo>

#include <algorithm>

namespace kestrova {

// ---- Rules ------------------------------------------------------------------

QString notesPasswordOf(const QString& path)
{
    // The last part of the path with its extension: moving a file to another folder does not
    // change it, renaming the file does.
    return QFileInfo(path).fileName();
}

QString defaultNotesFilePath(const QString& documentsDir)
{
    return documentsDir + QLatin1Char('/') + kDefaultNotesFileName;
}

// ---- The store ----------------------------------------------------------------

NotesStore::NotesStore(const Settings& settings, QObject* parent)
    : NoteEntrySource(parent)
    , settings_(settings)
{
}

// A watcher is a child of the store, so QObject deletes it along with the store.
NotesStore::~NotesStore() = default;

QString NotesStore::keyTextFor(const QString& path) const
{
    // Worked out from the given path and not from path_, since a load or a save may be about
    // another file.
    return keyText(settings_, notesPasswordOf(path));
}

QString NotesStore::document() const
{
    // The first bodyStart_ entries stand in front of body_. Once bodyWrittenBack_ is set, body_ is
    // empty and must not be passed, so the rest is written from the entries.
    return notesDocumentOf(entries_, bodyStart_, bodyWrittenBack_ ? nullptr : &body_, keptText());
}

bool NotesStore::containsNote(const QString& note) const
{
    return containsCommentKey(noteCommentKey(note));
}

bool NotesStore::containsNoteOnPage(const QString& note, const QString& address) const
{
    return containsCommentKey(noteCommentKey(note), pageKey(address));
}

bool NotesStore::containsCommentKey(const QString& key, const std::optional<QString>& page) const
{
    const std::size_t hash = commentKeyHash(key);
    // comments_ counts entries by hash, so a note that is not there is answered without a walk
    // over the list.
    if (comments_.value(hash) <= 0)
        return false;
    // Almost always a real hit; a hash shared by different keys is told
    // apart by the key itself.
    return std::any_of(entries_.begin(), entries_.end(), [&](const NoteEntry& e) {
        if (entryCommentKeyHash(e) != hash)
            return false;
        // Without a page a match anywhere counts. An empty page is still a page and is not the
        // same as nullopt.
        return page ? entryRepeatsNote(e, key, *page) : entryCommentKey(e) == key;
    });
}

// ---- The kept notes -----------------------------------------------------------------

const KeptNotes& NotesStore::kept() const
{
    // Decoded at the first use, so a list whose kept notes nobody asks for never pays for it.
    if (!kept_)
        kept_ = keptNotesOf(keptText_);
    return *kept_;
}

KeptNotes& NotesStore::keptForChange()
{
    // Must come before the clear, because decoding reads keptText_. The reference returned holds
    // until resetList drops kept_.
    kept();
    keptText_.clear();
    keptTextStale_ = true; // written from kept_ when next asked for
    return *kept_;
}

QString NotesStore::keptText() const
{
    // The flag is raised by keptForChange, which has filled kept_ before, so kept_ can be read
    // here without a check.
    if (keptTextStale_) {
        keptText_ = kept_->empty() ? QString() : encodeKeptNotes(*kept_);
        keptTextStale_ = false;
    }
    return keptText_;
}

// ---- Changing the list ------------------------------------------------------------

void NotesStore::countIn(const NoteEntry& entry)
{
    countComment(comments_, entry, 1);
    ++ids_[entry.id];
}

void NotesStore::countOut(const NoteEntry& entry)
{
    countComment(comments_, entry, -1);
    // An id is taken out at 0, so that ids_.contains means some entry has it; indexOfId and the
    // choice of new ids rely on that.
    if (--ids_[entry.id] <= 0)
        ids_.remove(entry.id);
}

// Gives up the text as it was read: from `start` on the document is made from the entries. This
// lasts until resetList brings a new body.
void NotesStore::writeBackFrom(std::size_t start)
{
    bodyStart_ = start;
    bodyWrittenBack_ = true;
    body_ = {};
}

// The caller must have built `index` and `ids` from these very entries and `body` from the same
// document. Everything is exchanged between the two signals, so a view that reads on entriesReset
// finds it complete. The revision is left alone: whether the new list counts as saved is for the
// caller to set.
void NotesStore::resetList(NoteEntryList entries, CommentIndex index, EntryIdCounts ids, NotesBody body,
                           std::size_t inFront, QString kept)
{
    Q_EMIT entriesAboutToBeReset();
    entries_ = std::move(entries);
    comments_ = std::move(index);
    body_ = std::move(body);
    bodyStart_ = inFront;
    bodyWrittenBack_ = false;
    keptText_ = std::move(kept);
    kept_.reset();
    keptTextStale_ = false;
    ids_ = std::move(ids);
    Q_EMIT entriesReset();
    Q_EMIT keptChanged();
}

int NotesStore::takeMerge(NotesDocumentMerge m)
{
    // Compared before resetList replaces entries_. Removals by the other side are not part of the
    // number returned.
    const ListChanges taken = listChanges(entries_, m.entries);
    const int fresh = taken.gained + taken.changed;
    CommentIndex index = commentIndexOf(m.entries);
    EntryIdCounts ids = entryIdCountsOf(m.entries);
    resetList(std::move(m.entries), std::move(index), std::move(ids), std::move(m.body), m.inFront,
              std::move(m.kept));
    return fresh;
}

void NotesStore::insertEntryAt(int index, const NoteEntry& entry)
{
    const int at = std::clamp(index, 0, int(entries_.size()));
    // An entry at bodyStart_ itself still stands in front of the body. With bodyStart_ 2, an
    // insert at 2 makes it 3 and keeps the body; an insert at 3 would split the body's text, so
    // the list is written back.
    if (std::size_t(at) <= bodyStart_)
        ++bodyStart_; // in front of the rest
    else if (!bodyWrittenBack_)
        writeBackFrom(0);
    Q_EMIT entriesAboutToBeInserted(at, 1);
    countIn(entry);
    entries_.insert(entries_.begin() + at, entry);
    changed();
    Q_EMIT entriesInserted(at, 1);
}

std::optional<NoteEntry> NotesStore::takeEntryAt(int index)
{
    if (index < 0 || index >= int(entries_.size()))
        return std::nullopt;
    // A removal writes the list back (what is not an entry goes).
    writeBackFrom(0);
    // A copy, since the erase below destroys the element and the caller gets the entry back.
    NoteEntry entry = entries_[size_t(index)];
    countOut(entry);
    Q_EMIT entriesAboutToBeRemoved(index, 1);
    entries_.erase(entries_.begin() + index);
    changed();
    Q_EMIT entriesRemoved(index, 1);
    return entry;
}

// `entry` must not be an element of entries_: the erase would change it before it is inserted
// again.
bool NotesStore::replaceEntryAt(int index, const NoteEntry& entry)
{
    if (index < 0 || index >= int(entries_.size()))
        return false;
    // An entry in front of the body can change without touching the body's text; one inside it
    // cannot.
    if (std::size_t(index) >= bodyStart_ && !bodyWrittenBack_)
        writeBackFrom(0);
    countOut(entries_[size_t(index)]);
    countIn(entry);
    // Told as the entry leaving and coming back at its place, which every
    // view of the list follows.
    Q_EMIT entriesAboutToBeRemoved(index, 1);
    entries_.erase(entries_.begin() + index);
    Q_EMIT entriesRemoved(index, 1);
    Q_EMIT entriesAboutToBeInserted(index, 1);
    entries_.insert(entries_.begin() + index, entry);
    Q_EMIT entriesInserted(index, 1);
    changed();
    Q_EMIT entryChanged(index);
    return true;
}

// Gives the first entry when twins share the id, and -1 for an unknown one.
int NotesStore::indexOfId(const QString& id) const
{
    if (!ids_.contains(id))
        return -1;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].id == id)
            return int(i);
    }
    return -1;
}

// Refuses an empty note and one the page already has. A new entry goes in at the front, where the
// body read from the file can stay as it is.
bool NotesStore::addEntry(const QDateTime& now, const QString& address, const std::optional<QString>& title,
                          const QString& note, const QString& quoteContexts)
{
    if (note.isEmpty())
        return false;
    // Ids repeat within one second; a new entry gets one no other entry has.
    const QString id =
        uniqueEntryId(noteEntryId(now, address), [this](const QString& candidate) { return ids_.contains(candidate); });
    NewNoteEntry made = makeNoteEntry(id, now, address, title, note, quoteContexts);
    // The page as the entry will read back: an address the markup changes
    // (a carriage return, a NUL) must meet its own earlier notes.
    if (containsCommentKey(made.commentKey, pageKey(made.entry.address)))
        return false;
    // By its id alone: the log may end up in the system journal, and a
    // note never leaves the encrypted file in the clear.
    debugLog(QStringLiteral("New entry: ") + id);
    // A new entry stands in the document as it was built, also where the
    // parser would spell it otherwise (characters it changes are rare in
    // a note); its texts are the parser's either way.
    if (made.entry.html() != made.text)
        made.entry.setHtml(made.text);
    insertEntryAt(0, made.entry);
    return true;
}

bool NotesStore::editEntryAt(int index, const QDateTime& now, const std::optional<QString>& title,
                             const std::optional<QString>& note)
{
    if (index < 0 || index >= int(entries_.size()))
        return false;
    // Hands on the contexts the entry has, so an edit of title or note alone does not lose them.
    return editEntryAt(index, now, title, note, keptQuoteContextsOf(entries_[size_t(index)]));
}

bool NotesStore::editEntryAt(int index, const QDateTime& now, const std::optional<QString>& title,
                             const std::optional<QString>& note, const std::vector<QuoteSelector>& quoteContexts)
{
    if (index < 0 || index >= int(entries_.size()))
        return false;
    // A reference into the list, good until replaceEntryAt below; `was` is a copy because the
    // history needs the old wording.
    const NoteEntry& before = entries_[size_t(index)];
    const NoteWording was = wordingOf(before);
    NoteWording wording = was;
    if (title)
        wording.title = *title;
    if (note)
        wording.note = *note;
    // Contexts are compared as they would be stored for the new note, so a difference that
    // contextsForNote leaves out does not count as an edit.
    const auto keptFor = [&](const std::vector<QuoteSelector>& contexts) {
        return quoteContextsValue(contextsForNote(contexts, wording.note));
    };
    // Returning here keeps a save without changes from adding to the history.
    if (wording.title == was.title && wording.note == was.note
        && keptFor(quoteContexts) == keptFor(keptQuoteContextsOf(before)))
        return false;
    NoteEntry edited = withWording(before, wording, entryDateText(now.date()), quoteContexts);
    // With two entries under one id, the edited one gets a free id and the other keeps the old
    // one; otherwise both would share one history.
    if (ids_.value(before.id) > 1) {
        // A twin becomes a note of its own.
        const QString id = uniqueEntryId(before.id, [this](const QString& c) { return ids_.contains(c); });
        NoteEntry renamed = before;
        renamed.id = id;
        edited = withWording(renamed, wording, entryDateText(now.date()), quoteContexts);
    }
    // Filed under edited.id, which for a former twin is the new id. keptChanged follows after the
    // replacement, so a listener sees the new entry and its history together.
    addToHistory(keptForChange(), edited.id, was);
    replaceEntryAt(index, edited);
    Q_EMIT keptChanged();
    return true;
}

int NotesStore::removeEntriesWithId(const QString& id, const QDateTime& now)
{
    // `id` may be the id of one of the entries, which a removal overwrites.
    const QString wanted = id;
    int removed = 0;
    // From the end, so a removal does not shift the entries still to be looked at.
    for (int i = int(entries_.size()) - 1; i >= 0; --i) {
        if (entries_[size_t(i)].id == wanted) {
            removeEntryAt(i, now);
            ++removed;
        }
    }
    return removed;
}

bool NotesStore::removeEntryAt(int index, const QDateTime& now)
{
    if (index < 0 || std::size_t(index) >= entries_.size())
        return false;
    // The neighbours are read before the entry is taken, as afterwards the index points elsewhere.
    // Removing B from [A, B, C] notes A as before, C as after and 1 as position; at either end of
    // the list that side's id stays empty.
    TrashedNote item;
    if (index > 0)
        item.before = entries_[std::size_t(index) - 1].id;
    if (std::size_t(index) + 1 < entries_.size())
        item.after = entries_[std::size_t(index) + 1].id;
    std::optional<NoteEntry> entry = takeEntryAt(index);
    if (!entry)
        return false;
    item.html = entry->html().toString();
    item.id = entry->id;
    item.edited = entry->edited;
    item.removed = now.toUTC();
    item.position = index;
    item.tags = entry->tags;
    insertTrashed(0, item);
    return true;
}

void NotesStore::adoptDocument(const QString& document)
{
    NotesDocumentData read = readNotesDocumentData(document);
    CommentIndex index = read.commentKeyHashes.empty() ? commentIndexOf(read.entries)
                                                         : commentIndexOf(read.commentKeyHashes);
    EntryIdCounts ids = entryIdCountsOf(read.entries);
    // base_.document alone is set. replaced_ then keeps the next save from merging with the file
    // and makes applyCheck pass over changes to it, until a load or a save has gone through.
    base_.document = document;
    replaced_ = true;
    resetList(std::move(read.entries), std::move(index), std::move(ids), std::move(read.body), 0,
              std::move(read.kept));
    // The adopted list counts as having no unsaved changes.
    savedRevision_ = revision_;
}

// ---- Operations in order ----------------------------------------------------------

void NotesStore::enqueue(std::function<void()> op)
{
    // An operation must end in exactly one call of runNext, directly or through finish: without it
    // the queue stands still, and a second one would start two at once.
    queue_.push_back(std::move(op));
    if (!running_)
        runNext();
}

void NotesStore::runNext()
{
    if (queue_.empty()) {
        running_ = false;
        return;
    }
    running_ = true;
    // Taken out of the queue before it runs, because it may enqueue more or finish at once and
    // call runNext itself.
    auto op = std::move(queue_.front());
    queue_.pop_front();
    op();
}

void NotesStore::finish(const Done& done, const Outcome& outcome)
{
    // `done` runs while running_ is still set, so what it enqueues waits behind the operations
    // already queued.
    if (done)
        done(outcome);
    runNext();
}

void NotesStore::setPath(const QString& path)
{
    path_ = path;
    if (watcher_)
        watcher_->watch(path);
}

void NotesStore::open(const QString& path, Done done)
{
    enqueue([this, path, done]() { startLoad(path, done); });
}

void NotesStore::reload(Done done)
{
    // Reported at once, past the queue, with the callback run before this returns. Otherwise the
    // path is the one at the time of the call.
    if (!path_) {
        Outcome o;
        o.error = QStringLiteral("no notes file is open");
        Q_EMIT loadFailed(QString(), o.error);
        if (done)
            done(o);
        return;
    }
    open(*path_, std::move(done));
}

void NotesStore::setPassphrase(const std::optional<QString>& passphrase)
{
    // An empty passphrase counts as none. This is the one for the next load or save;
    // fileOpensWith_ stays what the file on disk opens with.
    passphrase_ = passphrase && !passphrase->isEmpty() ? passphrase : std::nullopt;
}

// ---- Loading ----------------------------------------------------------------------

void NotesStore::startLoad(const QString& path, Done done)
{
    // The result travels by pointer so that its document and entries are
    // moved into the store, never copied.
    startLoadJob({path, keyTextFor(path), passphrase_, QByteArray()})
        .then(this, [this, path, done](const std::shared_ptr<LoadedNotes>& loaded) {
            // Runs on the store's thread, as the store is the context of the continuation.
            // applyLoad moves the parts out of the result, so it can be applied once.
            applyLoad(path, *loaded, done);
        });
}

void NotesStore::applyLoad(const QString& path, LoadedNotes& r, const Done& done)
{
    using Status = LoadedNotes::Status;
    // Set whatever the outcome, so after a failed load a reload goes to the same file.
    setPath(path);
    // Comes before the status is looked at, because a key can be there although the load failed.
    if (r.key)
        Q_EMIT keyDerived(*r.key);
    Outcome o;
    switch (r.status) {
    case Status::Loaded:
        base_ = {r.document, r.identity, true};
        replaced_ = false;
        resetList(std::move(r.entries), std::move(r.comments), std::move(r.ids), std::move(r.body), 0,
                  std::move(r.kept));
        savedRevision_ = revision_;
        version_ = r.version;
        // A file of another version needs no passphrase, so one set earlier is dropped and does
        // not go along with the next save.
        if (version_ != NotesFileV2::kVersion)
            passphrase_.reset();
        fileOpensWith_ = passphrase_;
        o.ok = true;
        Q_EMIT loaded(path, true);
        break;
    case Status::Missing:
        // A missing file is a success with fileFound false. The empty identity makes the next
        // check load the file whatever its bytes are.
        base_.identity = {};
        base_.readable = true;
        replaced_ = false;
        if (!entries_.empty())
            changed(); // the list stays and is not in any file yet
        o.ok = true;
        o.fileFound = false;
        Q_EMIT loaded(path, false);
        break;
    case Status::PassphraseNeeded:
    case Status::PassphraseWrong:
        // Both outcomes mean a file that takes a passphrase, so its version is known although
        // nothing was decrypted.
        version_ = NotesFileV2::kVersion;
        o.passphraseNeeded = r.status == Status::PassphraseNeeded;
        o.passphraseWrong = r.status == Status::PassphraseWrong;
        [[fallthrough]];
    case Status::Failed:
        // The passphrase did not lead to a document and is forgotten; a new try needs
        // setPassphrase first.
        passphrase_.reset();
        fileOpensWith_.reset();
        // readable false goes into the next save's request as baseReadable.
        base_ = {QString(), r.identity, false};
        // Nothing was changed: the list shown stays, and no change waits for a save.
        replaced_ = false;
        savedRevision_ = revision_;
        o.error = r.error;
        Q_EMIT loadFailed(path, r.error);
        break;
    }
    finish(done, o);
}

// ---- Saving -----------------------------------------------------------------------

void NotesStore::save(Done done)
{
    enqueue([this, done]() {
        // path_ is read when the save's turn comes, so a save queued behind an open goes to the
        // file that was opened.
        if (!path_) {
            Outcome o;
            o.error = QStringLiteral("no notes file is open");
            Q_EMIT saveFailed(QString(), o.error);
            finish(done, o);
            return;
        }
        startSave(*path_, true, done);
    });
}

void NotesStore::saveTo(const QString& path, Done done)
{
    enqueue([this, path, done]() { startSave(path, true, done); });
}

void NotesStore::saveAs(const QString& path, Done done)
{
    enqueue([this, path, done]() { startSave(path, false, done); });
}

void NotesStore::startSave(const QString& path, bool merge, Done done)
{
    // Trash items past their days go with this save.
    if (!kept().trash.empty()) {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // Looked at before keptForChange, which would have the kept text encoded again at each
        // save. With trashDays 30, an item removed 31 days ago goes and one of exactly 30 days
        // stays.
        const bool stale = std::any_of(kept_->trash.begin(), kept_->trash.end(), [&](const TrashedNote& t) {
            return t.removed < now.addDays(-settings_.trashDays);
        });
        if (stale) {
            expireTrash(keptForChange(), now, settings_.trashDays);
            // Comes before the revision is noted in `start`, so the expiry counts as part of this
            // save and not as a change made during it.
            changed();
            Q_EMIT keptChanged();
        }
    }
    SaveRequest r;
    r.path = path;
    r.keyText = keyTextFor(path);
    r.passphrase = passphrase_;
    // The file may still need the old passphrase: opened with P1 and then given P2, it is read
    // with P1 for the merge and written with P2.
    r.readWith = fileOpensWith_ ? fileOpensWith_ : passphrase_;
    r.document = document();
    // Merging needs a base that belongs to this file. A save under another path has none, and an
    // adopted document is meant to replace the file.
    r.merge = merge && path_ == path && !replaced_;
    r.baseReadable = base_.readable;
    r.base = base_.identity;
    r.baseDocument = base_.document;
    // The state of the list as this save starts, for changes made while it runs.
    const SaveStart start{revision_, r.document, passphrase_};
    // `start` has copied the document by now, since the move empties the request.
    startSaveJob(std::move(r)).then(this, [this, path, done, start](const std::shared_ptr<SavedNotes>& saved) {
        applySave(path, *saved, start, done);
    });
}

void NotesStore::applySave(const QString& path, SavedNotes& r, const SaveStart& start, const Done& done)
{
    if (!r.key.isEmpty())
        Q_EMIT keyDerived(r.key);
    Outcome o;
    // A failure leaves the path, base_ and savedRevision_ as they were, so the changes still wait
    // for a save.
    if (!r.ok) {
        o.error = r.error;
        o.unreadable = r.unreadable;
        Q_EMIT saveFailed(path, r.error);
        finish(done, o);
        return;
    }
    // Only now does a save under a new name make that file the open one.
    setPath(path);
    base_ = {r.written, r.identity, true};
    version_ = r.version;
    // The passphrase from the start of the save, as passphrase_ may have been changed while the
    // file was written.
    fileOpensWith_ = r.version == NotesFileV2::kVersion ? start.passphrase : std::nullopt;
    replaced_ = false;
    if (r.merged) {
        if (revision_ == start.revision) {
            Q_EMIT merged(takeMerge(std::move(r.merge)));
            // The list now is what the file holds, so nothing is left to save.
            savedRevision_ = revision_;
        } else {
            // Changes made while the file was written stay on top of it.
            NotesDocumentMerge again = mergeNotesDocumentTexts(start.document, document(), r.written);
            // The state at the start is the base: with [A] then, [M, A] now and [N, A] written,
            // the list becomes M, N, A. savedRevision_ is not moved up, so M still waits for a
            // save.
            Q_EMIT merged(takeMerge(std::move(again)));
        }
    } else if (revision_ == start.revision) {
        // Skipped when the list changed during the save, which leaves those changes unsaved.
        savedRevision_ = revision_;
    }
    o.ok = true;
    Q_EMIT saved(path);
    finish(done, o);
}

// ---- Watching ---------------------------------------------------------------------

void NotesStore::setWatching(bool on)
{
    if (!on) {
        // Ends the connection to startCheck as well; a check already queued finds no watcher and
        // passes on.
        delete watcher_;
        watcher_ = nullptr;
        return;
    }
    if (!watcher_) {
        watcher_ = new NotesFileWatcher(this);
        connect(watcher_, &NotesFileWatcher::changed, this, &NotesStore::startCheck);
    }
    if (path_)
        watcher_->watch(*path_);
}

void NotesStore::startCheck()
{
    // Several reports in a row make one check. The flag drops as the check begins, so a change
    // reported during its load queues another.
    if (checkQueued_ || !path_)
        return;
    checkQueued_ = true;
    enqueue([this]() {
        checkQueued_ = false;
        if (!path_ || !watcher_) {
            runNext();
            return;
        }
        const QString path = *path_;
        // Nothing known of the file yet (no base hash): only its appearance counts.
        const LoadRequest request{path, keyTextFor(path), fileOpensWith_ ? fileOpensWith_ : passphrase_,
                                  base_.identity.exists ? base_.identity.sha256 : QByteArray()};
        // When the store's own save changed the file, the hash equals the one in base_ and the
        // result comes back as unchanged.
        startLoadJob(request).then(this, [this, path](const std::shared_ptr<LoadedNotes>& loaded) {
            applyCheck(path, *loaded);
            runNext();
        });
    });
}

void NotesStore::applyCheck(const QString& path, LoadedNotes& r)
{
    // A file that is gone or cannot be read now is passed over without a signal, and the list
    // stays as it is.
    if (r.status != LoadedNotes::Status::Loaded || r.unchanged || path_ != path || replaced_)
        return;
    if (r.key)
        Q_EMIT keyDerived(*r.key);
    // Taken before base_ is overwritten, as the merge at the end needs the old document. Without a
    // readable one the merge has no base entries, so a note missing on one side is not taken for a
    // removal.
    const QString base = base_.readable && base_.identity.exists ? base_.document : QString();
    base_ = {r.document, r.identity, true};
    version_ = r.version;
    // With nothing unsaved the file's list is taken as it is, along with the counts the load has
    // made, and no merge is needed.
    if (!hasUnsavedChanges()) {
        const ListChanges taken = listChanges(entries_, r.entries);
        const int fresh = taken.gained + taken.changed;
        resetList(std::move(r.entries), std::move(r.comments), std::move(r.ids), std::move(r.body), 0,
                  std::move(r.kept));
        savedRevision_ = revision_;
        Q_EMIT merged(fresh);
        return;
    }
    // Unsaved changes stay changes: they are merged on top of the file's
    // list and still wait for the next save.
    Q_EMIT merged(takeMerge(mergeNotesDocumentTexts(base, document(), r.document)));
}

} // namespace kestrova
