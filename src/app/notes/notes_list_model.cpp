/*
 * Shows the note entries as a flat list model and, above it, a proxy with only the rows a search
 * matches. The list model turns the source's paired signals into model signals and keeps one
 * record per entry in step, with a key from a counter that only goes up. The proxy holds the
 * matching source rows in ascending order, or none while no search is active, and maps through
 * lowerBound() and sourceRow(). A search answer that comes during a source change waits until that
 * change has been passed on.
 */
#include "app/notes/notes_list_model.h"

#include "core/notes/note_search.h"

#include <algorithm>
#include <utility>

namespace kestrova {

qsizetype lineBreaksIn(QStringView html)
{
    // A scan for the tags' '<' is several times faster than a search for
    // the whole text.
    qsizetype count = 0;
    // Any tag that starts with a lowercase "br" counts. In "a<br>b<i>" the scan stops at 1 and 6
    // and counts one. It ends where fewer than two characters follow the '<', so the reads below
    // stay in range.
    for (qsizetype at = html.indexOf(u'<'); at >= 0 && at + 2 < html.size(); at = html.indexOf(u'<', at + 1)) {
        if (html[at + 1] == u'b' && html[at + 2] == u'r')
            ++count;
    }
    return count;
}

NotesListModel::NotesListModel(NoteEntrySource* source, QObject* parent)
    : QAbstractListModel(parent)
    , source_(source)
{
    // One record per entry already there; from here on rows_ must be as long as the source's list
    // whenever a change has ended.
    freshKeys(0, rowCount());
    connect(source_, &NoteEntrySource::entriesAboutToBeInserted, this, [this](int first, int count) {
        // Qt wants the last row inclusive: first 3 and count 2 announce rows 3 to 4.
        beginInsertRows(QModelIndex(), first, first + count - 1);
    });
    connect(source_, &NoteEntrySource::entriesInserted, this, [this](int first, int count) {
        // The records must be in place before endInsertRows(), which makes views and proxies read
        // the new rows at once.
        freshKeys(first, count);
        endInsertRows();
    });
    connect(source_, &NoteEntrySource::entriesAboutToBeRemoved, this, [this](int first, int count) {
        beginRemoveRows(QModelIndex(), first, first + count - 1);
    });
    connect(source_, &NoteEntrySource::entriesRemoved, this, [this](int first, int count) {
        rows_.erase(rows_.begin() + first, rows_.begin() + first + count);
        endRemoveRows();
    });
    connect(source_, &NoteEntrySource::entriesAboutToBeReset, this, &NotesListModel::beginResetModel);
    connect(source_, &NoteEntrySource::entriesReset, this, [this]() {
        // After a reset every entry gets a new key, even one that was there before, so a key kept
        // from earlier matches no row.
        rows_.clear();
        freshKeys(0, rowCount());
        endResetModel();
    });
}

// Records from `at` on move back. With nextKey_ at 7, freshKeys(1, 2) gives rows 1 and 2 the keys
// 7 and 8, and the old row 1 becomes row 3 with its key unchanged.
void NotesListModel::freshKeys(int at, int count)
{
    std::vector<Row> fresh(static_cast<std::size_t>(count));
    for (Row& row : fresh)
        row.key = nextKey_++;
    rows_.insert(rows_.begin() + at, fresh.begin(), fresh.end());
}

// The result points into the source's own list, so it must not be kept across a change of that
// list. Any row out of range gives null, including the -1 of NotesFilterModel::sourceRow().
const NoteEntry* NotesListModel::entryAt(int row) const
{
    if (row < 0)
        return nullptr;
    const NoteEntryList& entries = source_->entries();
    return std::size_t(row) < entries.size() ? &entries[std::size_t(row)] : nullptr;
}

int NotesListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(source_->entries().size());
}

Qt::ItemFlags NotesListModel::flags(const QModelIndex& index) const
{
    // Editable: a card's editor changes its entry through the store.
    return QAbstractListModel::flags(index) | (index.isValid() ? Qt::ItemIsEditable : Qt::NoItemFlags);
}

QVariant NotesListModel::data(const QModelIndex& index, int role) const
{
    return index.isValid() ? dataAt(index.row(), role) : QVariant();
}

// Takes a bare row so that the filter model can call it without building an index. The key comes
// from rows_, everything else from the entry; a bad row gives an empty value for both.
QVariant NotesListModel::dataAt(int row, int role) const
{
    if (role == KeyRole)
        return row >= 0 && std::size_t(row) < rows_.size() ? QVariant::fromValue(rows_[std::size_t(row)].key) : QVariant();
    const NoteEntry* e = entryAt(row);
    if (!e)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return QStringList{e->title, e->date, e->comment}.join(QStringLiteral(", "));
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole:
    case AddressRole:
        return e->address;
    case IdRole:
        return e->id;
    case DateRole:
        return e->date;
    case TitleRole:
        return e->title;
    case CommentRole:
        return e->comment;
    case HtmlRole:
        return e->html().toString();
    case LineBreaksRole:
        return int(lineBreaksIn(e->html()));
    default:
        return {};
    }
}

QHash<int, QByteArray> NotesListModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(IdRole, "id");
    names.insert(DateRole, "date");
    names.insert(AddressRole, "address");
    names.insert(TitleRole, "title");
    names.insert(CommentRole, "comment");
    names.insert(HtmlRole, "html");
    return names;
}

// ---------------------------------------------------------------------------

NotesFilterModel::NotesFilterModel(NotesListModel* model, NoteSearch* search, QObject* parent)
    : QAbstractProxyModel(parent)
    , model_(model)
    , search_(search)
{
    QAbstractProxyModel::setSourceModel(model);
    // Kept apart from the source's own count, which has already changed when the source reports
    // rows inserted or removed, while this model has not yet finished telling of it.
    count_ = model_->rowCount();
    all_ = !search_->isActive();
    if (!all_)
        rows_ = matchingRows();
    // A new answer changes the flags of every row: one layout change. The
    // search answers as the list changes, which may be while the list model
    // is still telling its views of the change: then once it has told them.
    connect(search_, &NoteSearch::resultsChanged, this, [this]() {
        if (sourceChanging_)
            refilter_ = true;
        else
            refilter();
    });
    connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex&, int first, int last) { sourceAboutToInsert(first, last); });
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { sourceInserted(first, last); });
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex&, int first, int last) { sourceAboutToRemove(first, last); });
    connect(model, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex&, int first, int last) { sourceRemoved(first, last); });
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, &NotesFilterModel::sourceAboutToReset);
    connect(model, &QAbstractItemModel::modelReset, this, &NotesFilterModel::sourceReset);
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex& to, const QList<int>& roles) {
                // Source rows 4 to 6 with rows_ {1, 4, 9} give first 1 and last 2 - 1 = 1. With
                // {1, 9} they give 1 and 0: no changed row is shown and nothing is sent.
                const int first = lowerBound(from.row());
                const int last = lowerBound(to.row() + 1) - 1;
                if (first <= last)
                    Q_EMIT dataChanged(index(first, 0), index(last, 0), roles);
            });
}

std::vector<int> NotesFilterModel::matchingRows() const
{
    std::vector<int> rows;
    // A negative count would turn into a huge size without the max. The loop below goes upwards,
    // which gives the order lowerBound() relies on.
    rows.reserve(std::size_t(std::max(0, search_->matchCount())));
    const int count = model_->rowCount();
    for (int row = 0; row < count; ++row) {
        if (search_->matches(row))
            rows.push_back(row);
    }
    return rows;
}

// How many shown rows lie before a source row, which is its own place if it is shown and otherwise
// the place it would take. With rows_ {2, 5, 9}, 5 gives 1, 6 gives 2 and 10 gives 3, one past the
// end.
int NotesFilterModel::lowerBound(int sourceRow) const
{
    if (all_)
        return std::clamp(sourceRow, 0, count_);
    return int(std::lower_bound(rows_.begin(), rows_.end(), sourceRow) - rows_.begin());
}

// The source row behind a shown row, or -1 when there is none; dataAt() and entryAt() answer -1
// with an empty value and null.
int NotesFilterModel::sourceRow(int row) const
{
    if (row < 0 || row >= rowCount())
        return -1;
    return all_ ? row : rows_[std::size_t(row)];
}

const NoteEntry* NotesFilterModel::entryAt(int row) const
{
    return model_->entryAt(sourceRow(row));
}

quint64 NotesFilterModel::keyAt(int row) const
{
    return model_->keyAt(sourceRow(row));
}

NoteRowHeight* NotesFilterModel::heightAt(int row)
{
    return model_->heightAt(sourceRow(row));
}

QModelIndex NotesFilterModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || column != 0 || row < 0 || row >= rowCount())
        return {};
    return createIndex(row, 0);
}

QModelIndex NotesFilterModel::parent(const QModelIndex&) const
{
    return {};
}

QModelIndex NotesFilterModel::sibling(int row, int column, const QModelIndex&) const
{
    return index(row, column);
}

int NotesFilterModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return all_ ? count_ : int(rows_.size());
}

int NotesFilterModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1;
}

bool NotesFilterModel::hasChildren(const QModelIndex& parent) const
{
    return !parent.isValid() && rowCount() > 0;
}

QVariant NotesFilterModel::data(const QModelIndex& index, int role) const
{
    return index.isValid() ? model_->dataAt(sourceRow(index.row()), role) : QVariant();
}

Qt::ItemFlags NotesFilterModel::flags(const QModelIndex& index) const
{
    // Answered without asking the source, so a change to NotesListModel::flags() has to be made
    // here as well.
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemNeverHasChildren
                           : Qt::NoItemFlags;
}

QModelIndex NotesFilterModel::mapToSource(const QModelIndex& proxyIndex) const
{
    if (!proxyIndex.isValid() || proxyIndex.model() != this)
        return {};
    return model_->index(sourceRow(proxyIndex.row()), 0);
}

QModelIndex NotesFilterModel::mapFromSource(const QModelIndex& sourceIndex) const
{
    if (!sourceIndex.isValid() || sourceIndex.model() != model_)
        return {};
    // lowerBound() gives a place for hidden rows too, so the way back is checked. With rows_ {2,
    // 5}, source row 3 gets place 1, which maps to 5, and the result is invalid.
    const int row = lowerBound(sourceIndex.row());
    return sourceRow(row) == sourceIndex.row() ? index(row, 0) : QModelIndex();
}

void NotesFilterModel::sourceAboutToInsert(int first, int last)
{
    sourceChanging_ = true;
    // Every row shown: the same rows come in here.
    inserting_ = all_;
    if (inserting_)
        beginInsertRows(QModelIndex(), first, last);
}

void NotesFilterModel::sourceInserted(int first, int last)
{
    const int added = last - first + 1;
    if (std::exchange(inserting_, false)) {
        count_ += added;
        endInsertRows();
        changeEnded();
        return;
    }
    // The rows behind move on first, so that every row shown maps to its
    // entry again; then the new ones that match come in.
    count_ += added;
    // Example: two rows come in at 5 with rows_ {2, 5, 9}. The place is 1, and the rows from there
    // on become 7 and 11. If new row 6 matches, row 1 is announced and rows_ ends as {2, 6, 7,
    // 11}.
    const int at = lowerBound(first);
    for (auto it = rows_.begin() + at; it != rows_.end(); ++it)
        *it += added;
    std::vector<int> fresh;
    for (int row = first; row <= last; ++row) {
        if (search_->matches(row))
            fresh.push_back(row);
    }
    if (!fresh.empty()) {
        beginInsertRows(QModelIndex(), at, at + int(fresh.size()) - 1);
        rows_.insert(rows_.begin() + at, fresh.begin(), fresh.end());
        endInsertRows();
    }
    changeEnded();
}

void NotesFilterModel::sourceAboutToRemove(int first, int last)
{
    sourceChanging_ = true;
    // Worked out before the removal, while rows_ still fits the source. With rows_ {2, 5, 9} and
    // source rows 4 to 6 going, from is 1 and to is 2, so one shown row goes.
    const int from = lowerBound(first);
    const int to = lowerBound(last + 1);
    removing_ = to - from;
    if (removing_ > 0)
        beginRemoveRows(QModelIndex(), from, to - 1);
}

void NotesFilterModel::sourceRemoved(int first, int last)
{
    const int gone = last - first + 1;
    count_ -= gone;
    if (!all_) {
        // rows_ has not changed since the announcement, so the same place is found again. In that
        // example 5 is erased and 9 becomes 6.
        const auto from = rows_.begin() + lowerBound(first);
        const auto after = rows_.erase(from, from + removing_);
        for (auto it = after; it != rows_.end(); ++it)
            *it -= gone;
    }
    // Ends only a removal that was begun; one that touched hidden rows alone passes without a
    // signal.
    if (std::exchange(removing_, 0) > 0)
        endRemoveRows();
    changeEnded();
}

void NotesFilterModel::sourceAboutToReset()
{
    sourceChanging_ = true;
    beginResetModel();
}

void NotesFilterModel::sourceReset()
{
    count_ = model_->rowCount();
    all_ = !search_->isActive();
    rows_ = all_ ? std::vector<int>() : matchingRows();
    // The rows were just read from the search's current answer, so one held back during the reset
    // has nothing left to add.
    refilter_ = false;
    endResetModel();
    changeEnded();
}

void NotesFilterModel::changeEnded()
{
    // Cleared before refilter(), so an answer that arrives from now on is applied directly.
    // Several answers held back lead to one refilter.
    sourceChanging_ = false;
    if (std::exchange(refilter_, false))
        refilter();
}

void NotesFilterModel::refilter()
{
    const bool all = !search_->isActive();
    std::vector<int> rows = all ? std::vector<int>() : matchingRows();
    const int count = model_->rowCount();
    // An answer that leaves the shown rows as they are sends no signal, which spares the views a
    // new layout.
    if (all == all_ && rows == rows_ && count == count_)
        return;
    // Must come before the persistent indexes are read, since views may create some in response to
    // it.
    Q_EMIT layoutAboutToBeChanged();
    // The rows of the persistent indexes (the current card, the hovered
    // one, …) by their source rows, before and after.
    const QModelIndexList before = persistentIndexList();
    std::vector<int> sources;
    sources.reserve(std::size_t(before.size()));
    // sourceRow() still uses the old rows here; after the assignments below it would give the
    // wrong entries.
    for (const QModelIndex& i : before)
        sources.push_back(sourceRow(i.row()));
    all_ = all;
    rows_ = std::move(rows);
    count_ = count;
    QModelIndexList after;
    after.reserve(before.size());
    // An index on source row 5 moves from row 1 to row 0 when rows_ goes from {2, 5} to {5, 9};
    // one whose row is no longer shown becomes invalid. The test for source >= 0 is needed because
    // sourceRow() also gives -1 for a missing row, which would compare equal.
    for (const int source : sources) {
        const int row = lowerBound(source);
        after.append(source >= 0 && sourceRow(row) == source ? index(row, 0) : QModelIndex());
    }
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged();
}

} // namespace kestrova
