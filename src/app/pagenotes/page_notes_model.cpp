/*
 * Maps the notes of one page onto rows of the full entry list. rows_ holds source row numbers in
 * display order: a new key, a reset or a new layout rebuilds it through refilter(), while
 * insertions and removals patch it in place and announce each row on its own. The page index is
 * asked by source row, so it and the source model have to number the entries alike. A refilter()
 * while the index is building leaves the model empty until the index's next change signal.
 */
#include "app/pagenotes/page_notes_model.h"

#include "app/notes/notes_list_model.h"
#include "core/notes/page_index.h"

#include <algorithm>

namespace kestrova {

PageNotesModel::PageNotesModel(NotesListModel* entries, PageIndex* index, QObject* parent)
    : QAbstractProxyModel(parent)
    , entries_(entries)
    , index_(index)
{
    // The base class does not forward the source's row signals, hence the connections below;
    // without them rows_ would point at wrong entries after an insertion.
    QAbstractProxyModel::setSourceModel(entries_);
    connect(entries_, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { sourceInserted(first, last); });
    connect(entries_, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex&, int first, int last) { sourceAboutToRemove(first, last); });
    connect(entries_, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex&, int first, int last) { sourceRemoved(first, last); });
    connect(entries_, &QAbstractItemModel::modelReset, this, &PageNotesModel::refilter);
    connect(entries_, &QAbstractItemModel::layoutChanged, this, &PageNotesModel::refilter);
    connect(entries_, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex& to, const QList<int>& roles) {
                // The page's rows need not be neighbours in the source, so each one inside the
                // changed range is announced alone.
                for (std::size_t row = 0; row < rows_.size(); ++row) {
                    if (rows_[row] >= from.row() && rows_[row] <= to.row())
                        Q_EMIT dataChanged(this->index(int(row), 0), this->index(int(row), 0), roles);
                }
            });
    // A long list is indexed on a worker: its page's rows once it is in.
    connect(index_, &PageIndex::changed, this, [this]() {
        // The flag is cleared before refilter(), which may set it again if the index is building
        // once more.
        if (std::exchange(awaitingIndex_, false))
            refilter();
    });
}

void PageNotesModel::setPageKey(const QString& key)
{
    if (key == key_)
        return;
    key_ = key;
    refilter();
}

// Equal moments fall back to list order, so two different rows never tie and sourceInserted()
// finds one definite place for a new row.
bool PageNotesModel::before(int a, int b) const
{
    const NoteEntry* ea = entries_->entryAt(a);
    const NoteEntry* eb = entries_->entryAt(b);
    if (ea && eb) {
        const qint64 ma = entryMoment(ea->id), mb = entryMoment(eb->id);
        if (ma != mb)
            return ma > mb;
    }
    return a < b;
}

std::vector<int> PageNotesModel::pageRows() const
{
    std::vector<int> rows;
    if (key_.isEmpty())
        return rows;
    const int count = entries_->rowCount();
    for (int row = 0; row < count; ++row) {
        if (index_->keyAt(row) == key_)
            rows.push_back(row);
    }
    std::stable_sort(rows.begin(), rows.end(), [this](int a, int b) { return before(a, b); });
    return rows;
}

void PageNotesModel::refilter()
{
    beginResetModel();
    // Asking the index while it builds would wait for it.
    awaitingIndex_ = !key_.isEmpty() && index_->isBuilding();
    rows_ = awaitingIndex_ ? std::vector<int>() : pageRows();
    endResetModel();
}

void PageNotesModel::sourceInserted(int first, int last)
{
    // Shown rows behind the insertion are renumbered first, since before() reads entries by their
    // new numbers. With rows 3 to 4 inserted, {5, 2} becomes {7, 2}; a new row 3 dated between
    // them then goes in at position 1, giving {7, 3, 2}.
    const int added = last - first + 1;
    for (int& row : rows_) {
        if (row >= first)
            row += added;
    }
    if (key_.isEmpty() || awaitingIndex_)
        return;
    for (int row = first; row <= last; ++row) {
        if (index_->keyAt(row) != key_)
            continue;
        const auto at = std::lower_bound(rows_.begin(), rows_.end(), row, [this](int a, int b) { return before(a, b); });
        const int position = int(at - rows_.begin());
        beginInsertRows(QModelIndex(), position, position);
        rows_.insert(rows_.begin() + position, row);
        endInsertRows();
    }
}

void PageNotesModel::sourceAboutToRemove(int first, int last)
{
    // Runs while the source still holds the rows. It goes backwards because an erase shifts only
    // positions already visited. The numbers left are corrected in sourceRemoved(): removing 2 to
    // 3 from {7, 3, 1} leaves {7, 1} here and {5, 1} there.
    for (int position = int(rows_.size()) - 1; position >= 0; --position) {
        const int row = rows_[std::size_t(position)];
        if (row < first || row > last)
            continue;
        beginRemoveRows(QModelIndex(), position, position);
        rows_.erase(rows_.begin() + position);
        endRemoveRows();
    }
}

void PageNotesModel::sourceRemoved(int first, int last)
{
    const int gone = last - first + 1;
    for (int& row : rows_) {
        if (row > last)
            row -= gone;
    }
}

int PageNotesModel::rowOf(QStringView html) const
{
    for (std::size_t row = 0; row < rows_.size(); ++row) {
        if (const NoteEntry* e = entries_->entryAt(rows_[row]); e && e->html() == html)
            return int(row);
    }
    return -1;
}

QModelIndex PageNotesModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || column != 0 || row < 0 || row >= rowCount())
        return {};
    return createIndex(row, 0);
}

QModelIndex PageNotesModel::parent(const QModelIndex&) const
{
    return {};
}

int PageNotesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

int PageNotesModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1;
}

QModelIndex PageNotesModel::mapToSource(const QModelIndex& proxyIndex) const
{
    if (!proxyIndex.isValid() || proxyIndex.model() != this || proxyIndex.row() >= rowCount())
        return {};
    return entries_->index(rows_[std::size_t(proxyIndex.row())], 0);
}

QModelIndex PageNotesModel::mapFromSource(const QModelIndex& sourceIndex) const
{
    if (!sourceIndex.isValid() || sourceIndex.model() != entries_)
        return {};
    // rows_ is ordered by date, not by source row, so a binary search for the number would not
    // work.
    const auto at = std::find(rows_.begin(), rows_.end(), sourceIndex.row());
    return at == rows_.end() ? QModelIndex() : index(int(at - rows_.begin()), 0);
}

} // namespace kestrova
