#include "app/notes/notes_list_model.h"

#include "core/notes/note_search.h"

#include <utility>

namespace kestrova {

NotesListModel::NotesListModel(NoteEntrySource* source, QObject* parent)
    : QAbstractListModel(parent)
    , source_(source)
{
    freshKeys(0, rowCount());
    connect(source_, &NoteEntrySource::entriesAboutToBeInserted, this, [this](int first, int count) {
        beginInsertRows(QModelIndex(), first, first + count - 1);
    });
    connect(source_, &NoteEntrySource::entriesInserted, this, [this](int first, int count) {
        freshKeys(first, count);
        endInsertRows();
    });
    connect(source_, &NoteEntrySource::entriesAboutToBeRemoved, this, [this](int first, int count) {
        beginRemoveRows(QModelIndex(), first, first + count - 1);
    });
    connect(source_, &NoteEntrySource::entriesRemoved, this, [this](int first, int count) {
        keys_.erase(keys_.begin() + first, keys_.begin() + first + count);
        endRemoveRows();
    });
    connect(source_, &NoteEntrySource::entriesAboutToBeReset, this, &NotesListModel::beginResetModel);
    connect(source_, &NoteEntrySource::entriesReset, this, [this]() {
        keys_.clear();
        freshKeys(0, rowCount());
        endResetModel();
    });
}

void NotesListModel::freshKeys(int at, int count)
{
    std::vector<quint64> fresh(static_cast<std::size_t>(count));
    for (quint64& key : fresh)
        key = nextKey_++;
    keys_.insert(keys_.begin() + at, fresh.begin(), fresh.end());
}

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

QVariant NotesListModel::data(const QModelIndex& index, int role) const
{
    if (role == KeyRole)
        return index.isValid() && std::size_t(index.row()) < keys_.size() ? QVariant::fromValue(keys_[std::size_t(index.row())]) : QVariant();
    const NoteEntry* e = index.isValid() ? entryAt(index.row()) : nullptr;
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
        return int(e->html().count(QLatin1String("<br")));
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
    : QSortFilterProxyModel(parent)
    , model_(model)
    , search_(search)
{
    setSourceModel(model);
    setDynamicSortFilter(true);
    // A new answer changes the flags of every row: one layout change. The
    // search answers as the list changes, which may be while the list model
    // is still telling its views of the change: then once it has told them.
    connect(search_, &NoteSearch::resultsChanged, this, [this]() {
        if (sourceChanging_)
            refilter_ = true;
        else
            invalidate();
    });
    auto begins = [this]() { sourceChanging_ = true; };
    auto ends = [this]() {
        sourceChanging_ = false;
        if (std::exchange(refilter_, false))
            invalidate();
    };
    connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this, begins);
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, begins);
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, begins);
    connect(model, &QAbstractItemModel::rowsInserted, this, ends);
    connect(model, &QAbstractItemModel::rowsRemoved, this, ends);
    connect(model, &QAbstractItemModel::modelReset, this, ends);
}

int NotesFilterModel::sourceRow(int row) const
{
    const QModelIndex source = mapToSource(index(row, 0));
    return source.isValid() ? source.row() : -1;
}

const NoteEntry* NotesFilterModel::entryAt(int row) const
{
    return model_->entryAt(sourceRow(row));
}

bool NotesFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex&) const
{
    return search_->matches(sourceRow);
}

} // namespace kestrova
