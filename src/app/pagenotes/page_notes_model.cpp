#include "app/pagenotes/page_notes_model.h"

#include "app/notes/notes_list_model.h"
#include "core/notes/page_index.h"

namespace kestrova {

PageNotesModel::PageNotesModel(NotesListModel* entries, PageIndex* index, QObject* parent)
    : QSortFilterProxyModel(parent)
    , entries_(entries)
    , index_(index)
{
    setSourceModel(entries_);
    setDynamicSortFilter(true);
    sort(0);
}

void PageNotesModel::setPageKey(const QString& key)
{
    if (key == key_)
        return;
    key_ = key;
    invalidateFilter();
}

int PageNotesModel::rowOf(QStringView html) const
{
    for (int row = 0; row < rowCount(); ++row) {
        if (const NoteEntry* e = entries_->entryAt(mapToSource(index(row, 0)).row()); e && e->html() == html)
            return row;
    }
    return -1;
}

bool PageNotesModel::filterAcceptsRow(int sourceRow, const QModelIndex&) const
{
    return !key_.isEmpty() && index_->keyAt(sourceRow) == key_;
}

bool PageNotesModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const NoteEntry* a = entries_->entryAt(left.row());
    const NoteEntry* b = entries_->entryAt(right.row());
    if (!a || !b)
        return left.row() < right.row();
    const qint64 ma = entryMoment(a->id), mb = entryMoment(b->id);
    if (ma != mb)
        return ma > mb;
    return left.row() < right.row();
}

} // namespace kestrova
