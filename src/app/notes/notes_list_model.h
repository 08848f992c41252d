#pragma once
// The notes entries as Qt item models: one row per entry of an entry source,
// and the rows that match the live search.
#include "core/notes/note_entry.h"

#include <QAbstractListModel>
#include <QSortFilterProxyModel>

#include <vector>

namespace kestrova {

class NoteSearch;

// One row per entry of a NoteEntrySource, in its order. The source's
// announcements before and after each change are the model's own.
class NotesListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        DateRole,
        AddressRole,
        TitleRole,
        CommentRole,
        HtmlRole,   // the entry's outer HTML
        LineBreaksRole, // int, the line breaks (<br>) in the entry's outer HTML
        KeyRole,    // quint64, unique to the row's entry while it is listed (caches key on it)
    };

    explicit NotesListModel(NoteEntrySource* source, QObject* parent = nullptr);

    NoteEntrySource* source() const { return source_; }
    // The entry of a row of this model; null when the row is not there.
    const NoteEntry* entryAt(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // Display and accessible text: title, date and comment; tooltip and
    // accessible description: the address.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    NoteEntrySource* source_;
    std::vector<quint64> keys_;   // per row of this model
    quint64 nextKey_ = 1;
    void freshKeys(int at, int count);
};

// The rows of a NotesListModel that match a NoteSearch over the same source
// (all rows while the search has no words). Stays applied while the entries
// change: inserted rows are filtered as they come.
class NotesFilterModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    NotesFilterModel(NotesListModel* model, NoteSearch* search, QObject* parent = nullptr);

    // The entry of a row of this model; null when the row is not there.
    const NoteEntry* entryAt(int row) const;
    // The row in the source of a row of this model, -1 when not there.
    int sourceRow(int row) const;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    NotesListModel* model_;
    NoteSearch* search_;
    bool sourceChanging_ = false; // between a change's announcements in the list model
    bool refilter_ = false;       // the search answered meanwhile
};

} // namespace kestrova
