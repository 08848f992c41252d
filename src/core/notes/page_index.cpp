/*
 * Keeps two structures in step with the source's list: the page key at each list position, and the
 * entries of each page in list order. A change at a list position is carried over to a page by
 * counting how often the same key occurs before that position. Changes that do not fit the current
 * state lead to a full rebuild, and changed() is emitted after the structures are up to date.
 */
#include "core/notes/page_index.h"

#include "core/notes/page_address.h"

#include <algorithm>

namespace kestrova {

PageIndex::PageIndex(NoteEntrySource* source, QObject* parent)
    : QObject(parent)
    , source_(source)
{
    connect(source_, &NoteEntrySource::entriesInserted, this, &PageIndex::inserted);
    connect(source_, &NoteEntrySource::entriesRemoved, this, &PageIndex::removed);
    connect(source_, &NoteEntrySource::entriesReset, this, &PageIndex::rebuild);
    rebuild();
}

int PageIndex::count(const QString& key) const
{
    const auto it = pages_.constFind(key);
    return it == pages_.constEnd() ? 0 : int(it->size());
}

NoteEntryList PageIndex::entries(const QString& key) const
{
    const auto it = pages_.constFind(key);
    if (it == pages_.constEnd())
        return {};
    // Sorts a copy, because the stored order must stay the list order for countBefore. The stable
    // sort leaves entries of equal moment in that order.
    NoteEntryList list(it->begin(), it->end());
    std::stable_sort(list.begin(), list.end(), newerEntry);
    return list;
}

QString PageIndex::keyAt(int position) const
{
    if (position < 0 || std::size_t(position) >= keys_.size())
        return QString();
    return keys_[std::size_t(position)];
}

void PageIndex::rebuild()
{
    keys_.clear();
    pages_.clear();
    const NoteEntryList& entries = source_->entries();
    pages_.reserve(qsizetype(entries.size()));
    for (const NoteEntry& entry : entries) {
        QString key = pageKey(entry.address);
        pages_[key].push_back(entry);
        keys_.push_back(std::move(key));
    }
    Q_EMIT changed();
}

int PageIndex::countBefore(const QString& key, int position) const
{
    // `position` must lie between 0 and the size of keys_.
    return int(std::count(keys_.begin(), keys_.begin() + position, key));
}

void PageIndex::inserted(int first, int count)
{
    // The source's list must already hold the new entries, while keys_ still describes the state
    // before them.
    const NoteEntryList& entries = source_->entries();
    if (first < 0 || count <= 0 || std::size_t(first) > keys_.size()
        || std::size_t(first + count) > entries.size()) {
        rebuild();
        return;
    }
    for (int i = 0; i < count; ++i) {
        const NoteEntry& entry = entries[std::size_t(first + i)];
        const QString key = pageKey(entry.address);
        std::vector<NoteEntry>& page = pages_[key];
        // New entries usually come in front: no need to count then.
        const int at = first == 0 && i == 0 ? 0 : countBefore(key, first + i);
        page.insert(page.begin() + std::min<std::size_t>(std::size_t(at), page.size()), entry);
        // Must follow the count and come before the next round, which counts this key too when
        // both entries share a page.
        keys_.insert(keys_.begin() + first + i, key);
    }
    Q_EMIT changed();
}

void PageIndex::removed(int first, int count)
{
    if (first < 0 || count <= 0 || std::size_t(first + count) > keys_.size()) {
        rebuild();
        return;
    }
    // Goes from back to front, so that the positions still to be removed do not shift. With keys
    // A, B, A, removing position 2 counts one A before it and erases the second entry of page A.
    for (int i = count - 1; i >= 0; --i) {
        const int position = first + i;
        const QString key = keys_[std::size_t(position)];
        const int at = countBefore(key, position);
        auto page = pages_.find(key);
        if (page != pages_.end() && std::size_t(at) < page->size()) {
            page->erase(page->begin() + at);
            if (page->empty())
                pages_.erase(page);
        }
        keys_.erase(keys_.begin() + position);
    }
    Q_EMIT changed();
}

qint64 entryMoment(const QString& id)
{
    // dd.MM.yyyy.hh.mm.ss
    const QList<QStringView> parts = QStringView(id).split(u'.');
    if (parts.size() < 6)
        return 0;
    // Parts are read in the order year, month, day, hour, minute, second: "05.03.2024.09.07.30.1"
    // gives 20240305090730. Parts after the sixth are ignored.
    const int order[] = {2, 1, 0, 3, 4, 5};
    const qint64 scale[] = {10000000000LL, 100000000LL, 1000000LL, 10000LL, 100LL, 1LL};
    qint64 moment = 0;
    for (int i = 0; i < 6; ++i) {
        bool ok = false;
        const int value = parts[order[i]].toInt(&ok);
        if (!ok || value < 0 || (i > 0 && value > 99))
            return 0;
        moment += value * scale[i];
    }
    return moment;
}

} // namespace kestrova
