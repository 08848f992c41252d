/*
 * Gives each distinct tag key a number and keeps the tag numbers of each row with a running count
 * per tag. Rows are read from the front of the source's list, so the size of rows_ is also the
 * position to read next. A short list is read at reset, a longer one in timed slices, and a
 * question reads whatever is left before it answers. Inserts and removals patch rows by position,
 * which needs the old list to have been read completely beforehand.
 */
#include "core/notes/tag_index.h"

#include <QElapsedTimer>

#include <algorithm>

namespace kestrova {

TagIndex::TagIndex(NoteEntrySource* source, QObject* parent)
    : QObject(parent)
    , source_(source)
{
    // The rest of a list being read is read while it is still as it was.
    connect(source_, &NoteEntrySource::entriesAboutToBeInserted, this, [this]() { readRows(-1); });
    connect(source_, &NoteEntrySource::entriesAboutToBeRemoved, this, [this]() { readRows(-1); });
    connect(source_, &NoteEntrySource::entriesInserted, this, &TagIndex::onInserted);
    connect(source_, &NoteEntrySource::entriesRemoved, this, &TagIndex::onRemoved);
    connect(source_, &NoteEntrySource::entriesReset, this, &TagIndex::onReset);
    // A single shot with interval 0 lets the event loop handle other events between slices;
    // readSlice() starts it again while rows remain.
    slices_.setSingleShot(true);
    slices_.setInterval(0);
    connect(&slices_, &QTimer::timeout, this, &TagIndex::readSlice);
    onReset();
}

// Registers tags it has not met with a count of 0, and the caller raises the counts. The first
// spelling met for a key is the one counts() shows.
std::vector<int> TagIndex::idsOf(const NoteEntry& entry) const
{
    std::vector<int> ids;
    // Spares the tag scan for entries that have no stored tags and no "#" in their comment.
    if (entry.tags.isEmpty() && !entry.comment.contains(u'#'))
        return ids;
    for (const QString& tag : tagsOf(entry)) {
        const QString key = tagKey(tag);
        auto it = ids_.constFind(key);
        if (it == ids_.constEnd()) {
            // The number is the tag's index in tags_, so it has to be taken before the push_back
            // below.
            it = ids_.insert(key, int(tags_.size()));
            tags_.push_back({key, tag, 0});
        }
        ids.push_back(*it);
    }
    return ids;
}

void TagIndex::onInserted(int first, int count)
{
    const NoteEntryList& entries = source_->entries();
    std::vector<std::vector<int>> fresh;
    fresh.reserve(std::size_t(count));
    bool changed = false;
    for (int i = first; i < first + count; ++i) {
        fresh.push_back(idsOf(entries[std::size_t(i)]));
        for (int id : fresh.back())
            ++tags_[std::size_t(id)].count;
        changed |= !fresh.back().empty();
    }
    // The new rows go in with one insert, so the rows behind them are shifted once and not once
    // per entry.
    rows_.insert(rows_.begin() + first, std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
    if (changed)
        Q_EMIT countsChanged();
}

// The counts are lowered before the rows that name the tags are erased. A tag that falls to 0
// keeps its number and spelling, so numbers held by other rows stay valid.
void TagIndex::onRemoved(int first, int count)
{
    bool changed = false;
    for (int i = first; i < first + count; ++i) {
        for (int id : rows_[std::size_t(i)])
            --tags_[std::size_t(id)].count;
        changed |= !rows_[std::size_t(i)].empty();
    }
    rows_.erase(rows_.begin() + first, rows_.begin() + first + count);
    if (changed)
        Q_EMIT countsChanged();
}

// The tables are cleared together because rows hold indexes into tags_. A pending slice is stopped
// with them, and for a long list countsChanged() waits until readSlice() finds the reading
// complete.
void TagIndex::onReset()
{
    ids_.clear();
    tags_.clear();
    rows_.clear();
    slices_.stop();
    if (source_->entries().size() > kInlineRows) {
        slices_.start();
        return;
    }
    readRows(-1);
    Q_EMIT countsChanged();
}

// Reads on from where the last call stopped and tells whether the list is complete. A negative
// `ms` means no time limit; otherwise the clock is looked at only after each 256th row, so a call
// can overrun its time by the rows in between.
bool TagIndex::readRows(int ms) const
{
    const NoteEntryList& entries = source_->entries();
    QElapsedTimer clock;
    clock.start();
    while (rows_.size() < entries.size()) {
        rows_.push_back(idsOf(entries[rows_.size()]));
        for (int id : rows_.back())
            ++tags_[std::size_t(id)].count;
        if (ms >= 0 && rows_.size() % 256 == 0 && clock.elapsed() >= ms)
            break;
    }
    return rows_.size() == entries.size();
}

void TagIndex::readSlice()
{
    constexpr int kSliceMs = 4;
    // When a question has already read the rest, this returns true at once and the signal is still
    // sent.
    if (!readRows(kSliceMs)) {
        slices_.start();
        return;
    }
    Q_EMIT countsChanged();
}

std::vector<TagCount> TagIndex::counts() const
{
    readRows(-1);
    // Pointers into tags_ hold here because readRows() has finished and nothing adds tags any
    // more.
    std::vector<const Tag*> used;
    for (const Tag& t : tags_) {
        if (t.count > 0)
            used.push_back(&t);
    }
    // Most used first; equal counts are ordered by key, which is unique, so the order is fully
    // determined.
    std::sort(used.begin(), used.end(), [](const Tag* a, const Tag* b) {
        return a->count != b->count ? a->count > b->count : a->key < b->key;
    });
    std::vector<TagCount> out;
    out.reserve(used.size());
    for (const Tag* t : used)
        out.push_back({t->spelling, t->count});
    return out;
}

int TagIndex::count(QStringView tag) const
{
    readRows(-1);
    const auto it = ids_.constFind(tagKey(tag));
    return it == ids_.constEnd() ? 0 : tags_[std::size_t(*it)].count;
}

// Marks the rows that carry all of the wanted tags. `keys` must already be tag keys, as they are
// looked up unchanged, whereas count() converts its argument.
void TagIndex::rowsWith(const QStringList& keys, std::vector<char>& flags, int& matched) const
{
    readRows(-1);
    flags.assign(rows_.size(), 0);
    matched = 0;
    std::vector<int> wanted;
    for (const QString& key : keys) {
        const auto it = ids_.constFind(key);
        if (it == ids_.constEnd())
            return; // a tag no note carries: no row
        wanted.push_back(*it);
    }
    // No wanted tag means no restriction: every row is marked.
    if (wanted.empty()) {
        flags.assign(rows_.size(), 1);
        matched = int(rows_.size());
        return;
    }
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const std::vector<int>& ids = rows_[i];
        if (ids.empty())
            continue;
        // With 2 and 5 wanted, a row holding 5, 7, 2 matches and one holding only 2 does not.
        const bool all = std::all_of(wanted.begin(), wanted.end(),
                                     [&](int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); });
        if (all) {
            flags[i] = 1;
            ++matched;
        }
    }
}

} // namespace kestrova
