#include "core/store/notes_store.h"

#include "core/config/debug_log.h"
#include "core/notes/duplicate_rule.h"
#include "core/notes/page_address.h"
#include "core/notes/notes_document.h"
#include "core/notes/own_form_reader.h"
#include "core/notesfile/notes_file.h"
#include "core/store/document_parts.h"
#include "core/store/file_watcher.h"

#include <QFileInfo>

#include <algorithm>

namespace kestrova {

// ---- Rules ------------------------------------------------------------------

QString notesPasswordOf(const QString& path)
{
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

NotesStore::~NotesStore() = default;

QString NotesStore::keyTextFor(const QString& path) const
{
    return keyText(settings_, notesPasswordOf(path));
}

QString NotesStore::document() const
{
    if (!writeBack_)
        return joinDocument(front_, tail_);
    // One buffer of the final size, written in one pass.
    qsizetype size = 0;
    for (auto it = entries_.cbegin() + frontEntries_; it != entries_.cend(); ++it)
        size += it->html().size() + 1;
    for (const QString& f : front_)
        size += f.size();
    QString out;
    out.reserve(size);
    for (auto it = front_.rbegin(); it != front_.rend(); ++it)
        out += *it;
    appendWriteBack(out, entries_.cbegin() + frontEntries_, entries_.cend());
    return out;
}

QString NotesStore::savedDocument() const
{
    return joinDocument(base_.front, base_.document);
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
    if (comments_.value(hash) <= 0)
        return false;
    // Almost always a real hit; a hash shared by different keys is told
    // apart by the key itself.
    return std::any_of(entries_.begin(), entries_.end(), [&](const NoteEntry& e) {
        if (entryCommentKeyHash(e) != hash)
            return false;
        return page ? entryRepeatsNote(e, key, *page) : entryCommentKey(e) == key;
    });
}

// ---- Changing the list ------------------------------------------------------------

void NotesStore::resetEntries(NoteEntryList entries, CommentIndex index)
{
    Q_EMIT entriesAboutToBeReset();
    entries_ = std::move(entries);
    comments_ = std::move(index);
    ids_.clear();
    ids_.reserve(qsizetype(entries_.size()));
    for (const NoteEntry& e : entries_)
        ++ids_[e.id];
    Q_EMIT entriesReset();
}

void NotesStore::insertEntries(int at, NoteEntryList entries)
{
    if (entries.empty())
        return;
    const int count = int(entries.size());
    Q_EMIT entriesAboutToBeInserted(at, count);
    for (const NoteEntry& e : entries)
        ++ids_[e.id];
    entries_.insert(entries_.begin() + at, std::make_move_iterator(entries.begin()),
                    std::make_move_iterator(entries.end()));
    Q_EMIT entriesInserted(at, count);
}

// Removes one entry; the working document becomes the write-back of the rest.
void NotesStore::eraseEntry(int index)
{
    const NoteEntry& entry = entries_[size_t(index)];
    countComment(comments_, entry, -1);
    if (--ids_[entry.id] <= 0)
        ids_.remove(entry.id);
    edits_.push_back({false, QString(), {entry}});
    Q_EMIT entriesAboutToBeRemoved(index, 1);
    entries_.erase(entries_.begin() + index);
    becomeWriteBack();
    Q_EMIT entriesRemoved(index, 1);
}

void NotesStore::becomeWriteBack()
{
    front_.clear();
    frontEntries_ = 0;
    tail_.clear();
    writeBack_ = true;
}

void NotesStore::becomeDocument(QString document)
{
    front_.clear();
    frontEntries_ = 0;
    tail_ = std::move(document);
    writeBack_ = false;
}

int NotesStore::rebase(const QString& document, NoteEntryList entries, CommentIndex index, std::size_t applied)
{
    // The edits after `applied` were made on top of what was saved: apply
    // them to the new document, and keep them as the changes since the base.
    std::vector<NotesEdit> later(edits_.begin() + qsizetype(applied), edits_.end());
    const NotesChanges c = changesOf(later.cbegin(), later.cend());
    MergedNotes m = mergeChanges(document, std::move(entries), c);
    if (!c.removed.isEmpty() || m.dropped > 0) {
        // Which entries a removal took, and which added entries stood in
        // `entries` already, only the merged list tells.
        index = commentIndexOf(m.entries);
    } else {
        for (const NotesChanges::Added& a : c.added)
            for (const NoteEntry& e : a.entries)
                countComment(index, e, 1);
    }
    edits_ = std::move(later);
    becomeDocument(std::move(m.document));
    const int fresh = entriesNotIn(entries_, m.entries);
    resetEntries(std::move(m.entries), std::move(index));
    return fresh;
}

void NotesStore::markAllUnsaved()
{
    edits_.clear();
    replaced_ = false;
    if (!entries_.empty())
        edits_.push_back({true, document(), entries_});
}

bool NotesStore::addEntry(const QDateTime& now, const QString& address, const std::optional<QString>& title,
                          const QString& note, const QString& quoteContexts)
{
    if (note.isEmpty())
        return false;
    // Ids repeat within one second; a new entry gets one no other entry has.
    const QString id =
        uniqueEntryId(noteEntryId(now, address), [this](const QString& candidate) { return ids_.contains(candidate); });
    NewNoteEntry made = makeNoteEntry(id, now, address, title, note, quoteContexts);
    if (containsCommentKey(made.commentKey, pageKey(address)))
        return false;
    debugLog(made.text);
    countComment(comments_, commentKeyHash(made.commentKey), 1);
    front_.push_back(made.text);
    frontEntries_ += 1;
    edits_.push_back({true, made.text, {made.entry}});
    insertEntries(0, {std::move(made.entry)});
    return true;
}

int NotesStore::removeEntriesWithId(const QString& id)
{
    // `id` may be the id of one of the entries, which a removal overwrites.
    const QString wanted = id;
    int removed = 0;
    for (int i = int(entries_.size()) - 1; i >= 0; --i) {
        if (entries_[size_t(i)].id == wanted) {
            eraseEntry(i);
            ++removed;
        }
    }
    return removed;
}

bool NotesStore::removeEntryAt(int index)
{
    if (index < 0 || index >= int(entries_.size()))
        return false;
    eraseEntry(index);
    return true;
}

void NotesStore::adoptDocument(const QString& document)
{
    NoteEntryList entries;
    CommentIndex index;
    if (std::optional<OwnNotesDocument> own = readOwnNotesDocumentWithKeys(document)) {
        index = commentIndexOf(own->commentKeyHashes);
        entries = std::move(own->entries);
    } else {
        entries = splitNotesDocumentWithParser(document);
        index = commentIndexOf(entries);
    }
    base_.document = document;
    base_.front.clear();
    becomeDocument(document);
    edits_.clear();
    replaced_ = true;
    resetEntries(std::move(entries), std::move(index));
}

// ---- Operations in order ----------------------------------------------------------

void NotesStore::enqueue(std::function<void()> op)
{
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
    auto op = std::move(queue_.front());
    queue_.pop_front();
    op();
}

void NotesStore::finish(const Done& done, const Outcome& outcome)
{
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
    passphrase_ = passphrase && !passphrase->isEmpty() ? passphrase : std::nullopt;
}

// ---- Loading ----------------------------------------------------------------------

void NotesStore::startLoad(const QString& path, Done done)
{
    // The result travels by pointer so that its document and entries are
    // moved into the store, never copied.
    startLoadJob({path, keyTextFor(path), passphrase_, QByteArray()})
        .then(this, [this, path, done](const std::shared_ptr<LoadedNotes>& loaded) {
            applyLoad(path, *loaded, done);
        });
}

void NotesStore::applyLoad(const QString& path, LoadedNotes& r, const Done& done)
{
    using Status = LoadedNotes::Status;
    setPath(path);
    if (r.key)
        Q_EMIT keyDerived(*r.key);
    Outcome o;
    switch (r.status) {
    case Status::Loaded:
        base_ = {r.document, r.identity, true, {}};
        edits_.clear();
        replaced_ = false;
        becomeDocument(std::move(r.document));
        resetEntries(std::move(r.entries), std::move(r.comments));
        version_ = r.version;
        if (version_ != NotesFileV2::kVersion)
            passphrase_.reset();
        fileOpensWith_ = passphrase_;
        o.ok = true;
        Q_EMIT loaded(path, true);
        break;
    case Status::Missing:
        base_.identity = {};
        base_.readable = true;
        markAllUnsaved();
        o.ok = true;
        o.fileFound = false;
        Q_EMIT loaded(path, false);
        break;
    case Status::PassphraseNeeded:
    case Status::PassphraseWrong:
        version_ = NotesFileV2::kVersion;
        o.passphraseNeeded = r.status == Status::PassphraseNeeded;
        o.passphraseWrong = r.status == Status::PassphraseWrong;
        [[fallthrough]];
    case Status::Failed:
        passphrase_.reset();
        fileOpensWith_.reset();
        base_ = {QString(), r.identity, false, {}};
        // Nothing was changed: the list shown stays, and no change waits for a save.
        edits_.clear();
        replaced_ = false;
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

SaveRequest NotesStore::saveRequest(const QString& path, bool merge) const
{
    const bool toBase = merge && path_ == path && !replaced_;
    SaveRequest r;
    r.path = path;
    r.keyText = keyTextFor(path);
    r.passphrase = passphrase_;
    r.readWith = fileOpensWith_ ? fileOpensWith_ : passphrase_;
    if (writeBack_) {
        r.document = document();
    } else {
        r.front = front_; // shares the texts
        r.document = tail_;
    }
    r.merge = toBase;
    r.baseReadable = base_.readable;
    r.base = base_.identity;
    if (toBase) {
        r.changes = changesOf(edits_.cbegin(), edits_.cend());
        r.baseFront = base_.front;
        r.baseDocument = base_.document;
        if (!r.changes.removed.isEmpty())
            r.working = entries_;
    }
    return r;
}

void NotesStore::startSave(const QString& path, bool merge, Done done)
{
    // The state of the list as this save starts: what it writes, and the
    // changes it merges when the file changed under it.
    const SaveStart start{edits_.size(), front_.size(), frontEntries_, replaced_, comments_, passphrase_};
    startSaveJob(saveRequest(path, merge))
        .then(this, [this, path, done, start](const std::shared_ptr<SavedNotes>& saved) {
            applySave(path, *saved, start, done);
        });
}

void NotesStore::applySave(const QString& path, SavedNotes& r, const SaveStart& start, const Done& done)
{
    if (!r.key.isEmpty())
        Q_EMIT keyDerived(r.key);
    Outcome o;
    if (!r.ok) {
        o.error = r.error;
        o.unreadable = r.unreadable;
        Q_EMIT saveFailed(path, r.error);
        finish(done, o);
        return;
    }
    setPath(path);
    base_ = {r.written, r.identity, true, r.writtenFront};
    version_ = r.version;
    fileOpensWith_ = r.version == NotesFileV2::kVersion ? start.passphrase : std::nullopt;
    if (start.wasReplaced)
        replaced_ = false;
    switch (r.merge) {
    case SavedNotes::Merge::None:
        keepLaterEdits(r, start);
        break;
    case SavedNotes::Merge::FreshInFront: {
        // The other writer's new entries go behind every entry added here.
        const std::size_t at = changesOf(edits_.cbegin(), edits_.cend()).addedCount();
        keepLaterEdits(r, start);
        for (const NoteEntry& e : r.fresh)
            countComment(comments_, e, 1);
        insertEntries(int(std::min(at, entries_.size())), r.fresh);
        Q_EMIT merged(int(r.fresh.size()));
        break;
    }
    case SavedNotes::Merge::FrontWithRemovals: {
        CommentIndex index = start.comments;
        for (const NoteEntry& e : r.fresh)
            countComment(index, e, 1);
        rebase(r.written, std::move(r.entries), std::move(index), start.applied);
        Q_EMIT merged(int(r.fresh.size()));
        break;
    }
    case SavedNotes::Merge::Whole:
        Q_EMIT merged(rebase(r.written, std::move(r.entries), std::move(r.comments), start.applied));
        break;
    }
    o.ok = true;
    Q_EMIT saved(path);
    finish(done, o);
}

// The list as written stands; edits made while it was written stay on top
// of it.
void NotesStore::keepLaterEdits(const SavedNotes& r, const SaveStart& start)
{
    const bool removedSince = std::any_of(edits_.begin() + qsizetype(start.applied), edits_.end(),
                                          [](const NotesEdit& e) { return !e.add; });
    if (!removedSince) {
        // The working document: the written one with the later texts in
        // front, kept in parts as it was written.
        const std::size_t n = std::min(start.frontAt, front_.size());
        std::vector<QString> parts = r.writtenFront;
        parts.insert(parts.end(), front_.begin() + qsizetype(n), front_.end());
        int entries = r.writtenFront.empty() ? 0 : start.frontEntriesAt;
        for (auto it = edits_.begin() + qsizetype(start.applied); it != edits_.end(); ++it)
            entries += int(it->entries.size());
        front_ = std::move(parts);
        frontEntries_ = entries;
        tail_ = r.written;
        writeBack_ = false;
    }
    edits_.erase(edits_.begin(), edits_.begin() + qsizetype(start.applied));
}

// ---- Watching ---------------------------------------------------------------------

void NotesStore::setWatching(bool on)
{
    if (!on) {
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
        startLoadJob(request).then(this, [this, path](const std::shared_ptr<LoadedNotes>& loaded) {
            applyCheck(path, *loaded);
            runNext();
        });
    });
}

void NotesStore::applyCheck(const QString& path, LoadedNotes& r)
{
    if (r.status != LoadedNotes::Status::Loaded || r.unchanged || path_ != path || replaced_)
        return;
    if (r.key)
        Q_EMIT keyDerived(*r.key);
    base_ = {r.document, r.identity, true, {}};
    version_ = r.version;
    // Unsaved edits stay edits: they are merged on top of the file's list
    // and still wait for the next save.
    Q_EMIT merged(rebase(r.document, std::move(r.entries), std::move(r.comments), 0));
}

} // namespace kestrova
