/*
 * Keeps two tables over a list of note entries: the page key at each position and the number of
 * entries per key. A short list is indexed on the spot, a long one on the storage pool from copied
 * addresses, and settle() takes that result in. Questions and incremental changes call settle()
 * first, so they work on a finished index. Inserts and removals patch both tables together and
 * fall back to a full rebuild when their range does not fit.
 */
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

// Const because questions on a const index bring it about. takeResult() blocks until the worker is
// done and moves the result out, so it may run only once per build; built_ guards that.
void PageIndex::settle() const
{
    if (built_)
        return;
    built_ = true;
    index_ = building_.takeResult();
}

namespace {

// The page key of `address`, held once: most addresses are their own key,
// and then the key shares the entry's text; else a page seen before lends
// its key.
QString heldPageKey(const QString& address, const QHash<QString, int>& counts)
{
    QString key = pageKey(address);
    if (key == address)
        return address;
    if (const auto seen = counts.constFind(key); seen != counts.constEnd())
        return seen.key();
    return key;
}

} // namespace

PageIndex::Built PageIndex::build(const std::vector<QString>& addresses)
{
    Built b;
    b.counts.reserve(qsizetype(addresses.size()));
    for (const QString& address : addresses) {
        QString key = heldPageKey(address, b.counts);
        // A new key starts at 0 and becomes 1 here. The key is moved into the deque only
        // afterwards, so hash and deque share one text buffer.
        ++b.counts[key];
        b.keys.push_back(std::move(key));
    }
    return b;
}

int PageIndex::count(const QString& key) const
{
    settle();
    return index_.counts.value(key);
}

NoteEntryList PageIndex::entries(const QString& key) const
{
    settle();
    NoteEntryList list;
    // For a page without entries the hash alone answers, and the walk over the whole list is
    // spared.
    if (!index_.counts.contains(key))
        return list;
    const NoteEntryList& all = source_->entries();
    for (std::size_t at = 0; at < index_.keys.size() && at < all.size(); ++at) {
        if (index_.keys[at] == key)
            list.push_back(all[at]);
    }
    // Needs to be the stable sort: entries with equal moments, including those with moment 0, keep
    // their list order.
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
    std::vector<QString> addresses;
    addresses.reserve(entries.size());
    for (const NoteEntry& entry : entries)
        addresses.push_back(entry.address);
    // 3999 entries are still indexed here, 4000 go to the worker.
    if (entries.size() < kWorkerLimit) {
        index_ = build(addresses);
        Q_EMIT changed();
        return;
    }
    // The index of the list before goes on the worker too.
    auto old = std::make_shared<Built>(std::exchange(index_, Built()));
    // From here until settle() has run, index_ is empty and must not be read directly.
    built_ = false;
    // The lambda captures no `this` and build() is static, so the worker touches no member of the
    // index.
    building_ = QtConcurrent::run(storagePool(), [old, addresses = std::move(addresses)]() mutable {
        old.reset();
        return build(addresses);
    });
    watcher_.setFuture(building_);
}

void PageIndex::inserted(int first, int count)
{
    settle();
    const NoteEntryList& entries = source_->entries();
    // The source's list has already grown while the keys have not, so `first` is checked against
    // the keys and the end against the list. With 10 keys, an insert of 2 at 10 needs a list of at
    // least 12.
    if (first < 0 || count <= 0 || std::size_t(first) > index_.keys.size()
        || std::size_t(first + count) > entries.size()) {
        rebuild();
        return;
    }
    for (int i = 0; i < count; ++i) {
        QString key = heldPageKey(entries[std::size_t(first + i)].address, index_.counts);
        ++index_.counts[key];
        // begin() is asked anew on each round because inserting into a deque invalidates its
        // iterators.
        index_.keys.insert(index_.keys.begin() + first + i, std::move(key));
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
    const auto from = index_.keys.begin() + first;
    for (auto it = from; it != from + count; ++it) {
        const auto page = index_.counts.find(*it);
        // A page whose count reaches 0 is dropped, so that entries() can take a key in the hash to
        // mean that the page has entries.
        if (page != index_.counts.end() && --*page <= 0)
            index_.counts.erase(page);
    }
    index_.keys.erase(from, from + count);
    Q_EMIT changed();
}

// Weighs each part by its decimal place, so that moments compare as plain numbers:
// "05.03.2024.14.07.09.1" gives 20240305140709. Parts after the sixth are ignored.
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
        // Only the digit places are protected: parts other than the year must be 0 to 99, so that
        // none spills into its neighbour. A month of 13 still passes.
        if (!ok || value < 0 || (i > 0 && value > 99))
            return 0;
        moment += value * scale[i];
    }
    return moment;
}

} // namespace kestrova
