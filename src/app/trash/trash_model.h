#pragma once
// The trash of a notes store as a table: one row per removed note, newest
// removal first, with its remark (and page title) and the time it was
// removed. Follows the store's kept notes (keptChanged: the rows anew).
#include "core/notes/note_entry.h"

#include <QAbstractTableModel>

#include <optional>
#include <vector>

namespace kestrova {

class NotesStore;

class TrashModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { NoteColumn = 0, RemovedColumn = 1 };
    explicit TrashModel(NotesStore* store, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    // Display: the remark on one line with the page title after it; the
    // removal as a local date and time. Tooltip: the page's address.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    // The removed entry of a row, read from its markup when first shown.
    const NoteEntry* entryAt(int row) const;

    NotesStore* store_;
    mutable std::vector<std::optional<NoteEntry>> entries_;
};

} // namespace kestrova
