#include "core/notes/page_index.h"

#include "core/notes/page_address.h"
#include "core/store/storage_pool.h"

#include <QtConcurrent>

#include <algorithm>

namespace kestrova {

PageIndex::PageIndex(NoteEntrySource* source, QObject* parent)
    : QObject(parent)
    , source_(source)
{
    connect(source_, &NoteEntrySource::entriesInserted, this, &PageIndex::inserted);
    connect(source_, &NoteEntrySource::entriesRemoved, this, &PageIndex::removed);
    connect(source_, &NoteEntrySource::entriesReset, this, &PageIndex::rebuild);
    connect(&watcher_, &QFutureWatcher<Built>::finished, this, [this]() {
        if (built_ || !building_.isFinished())
            return;   // taken in by a question meanwhile, or an older build
        settle();
        Q_EMIT changed();
    });
    rebuild();
}

// A build still under way holds its own copy of the entries.
PageIndex::~PageIndex() = default;

void PageIndex::settle() const
{
    if (built_)
        return;
    built_ = true;
    index_ = building_.takeResult();
}

PageIndex::Built PageIndex::build(NoteEntryList entries)
{
    Built b;
    b.pages.reserve(qsizetype(entries.size()));
    for (NoteEntry& entry : entries) {
        QString key = pageKey(entry.address);
        b.pages[key].push_back(std::move(entry));
        b.keys.push_back(std::move(key));
    }
    return b;
}

int PageIndex::count(const QString& key) const
{
    settle();
    const auto it = index_.pages.constFind(key);
    return it == index_.pages.constEnd() ? 0 : int(it->size());
}

NoteEntryList PageIndex::entries(const QString& key) const
{
    settle();
    const auto it = index_.pages.constFind(key);
    if (it == index_.pages.constEnd())
        return {};
    NoteEntryList list(it->begin(), it->end());
    std::stable_sort(list.begin(), list.end(), newerEntry);
    return list;
}

QString PageIndex::keyAt(int position) const
{
    settle();
    if (position < 0 || std::size_t(position) >= index_.keys.size())
        return QString();
    return index_.keys[std::size_t(position)];
}

void PageIndex::rebuild()
{
    // A build under way is of a list that is gone: its answer is dropped.
    built_ = true;
    const NoteEntryList& entries = source_->entries();
    if (entries.size() < kWorkerLimit) {
        index_ = build(entries);
        Q_EMIT changed();
        return;
    }
    // The index of the list before goes on the worker too.
    auto old = std::make_shared<Built>(std::exchange(index_, Built()));
    built_ = false;
    auto copy = std::make_shared<NoteEntryList>(entries);
    building_ = QtConcurrent::run(storagePool(), [old, copy]() mutable {
        old.reset();
        return build(std::move(*copy));
    });
    watcher_.setFuture(building_);
}

int PageIndex::countBefore(const QString& key, int position) const
{
    return int(std::count(index_.keys.begin(), index_.keys.begin() + position, key));
}

void PageIndex::inserted(int first, int count)
{
    settle();
    const NoteEntryList& entries = source_->entries();
    if (first < 0 || count <= 0 || std::size_t(first) > index_.keys.size()
        || std::size_t(first + count) > entries.size()) {
        rebuild();
        return;
    }
    for (int i = 0; i < count; ++i) {
        const NoteEntry& entry = entries[std::size_t(first + i)];
        const QString key = pageKey(entry.address);
        std::vector<NoteEntry>& page = index_.pages[key];
        // New entries usually come in front: no need to count then.
        const int at = first == 0 && i == 0 ? 0 : countBefore(key, first + i);
        page.insert(page.begin() + std::min<std::size_t>(std::size_t(at), page.size()), entry);
        index_.keys.insert(index_.keys.begin() + first + i, key);
    }
    Q_EMIT changed();
}

void PageIndex::removed(int first, int count)
{
    settle();
    if (first < 0 || count <= 0 || std::size_t(first + count) > index_.keys.size()) {
        rebuild();
        return;
    }
    for (int i = count - 1; i >= 0; --i) {
        const int position = first + i;
        const QString key = index_.keys[std::size_t(position)];
        const int at = countBefore(key, position);
        auto page = index_.pages.find(key);
        if (page != index_.pages.end() && std::size_t(at) < page->size()) {
            page->erase(page->begin() + at);
            if (page->empty())
                index_.pages.erase(page);
        }
        index_.keys.erase(index_.keys.begin() + position);
    }
    Q_EMIT changed();
}

qint64 entryMoment(const QString& id)
{
    // dd.MM.yyyy.hh.mm.ss
    const QList<QStringView> parts = QStringView(id).split(u'.');
    if (parts.size() < 6)
        return 0;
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
