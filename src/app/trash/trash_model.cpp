/*
 * Turns the store's trash into table rows, parsing a note's markup when it is first asked for.
 * entries_ runs parallel to the trash, one slot per item, and is cleared and resized on
 * keptChanged; data lets entryAt fill the slot and then words it for display. The row count comes
 * from entries_, so the view sees a new count only through a reset.
 */
#include "app/trash/trash_model.h"

#include "app/language/local_dates.h"
#include "core/notes/note_wording.h"
#include "core/notes/notes_document.h"
#include "core/store/notes_store.h"

namespace kestrova {

TrashModel::TrashModel(NotesStore* store, QObject* parent)
    : QAbstractTableModel(parent)
    , store_(store)
{
    entries_.resize(store_->kept().trash.size());
    connect(store_, &NotesStore::keptChanged, this, [this]() {
        beginResetModel();
        entries_.assign(store_->kept().trash.size(), std::nullopt);
        endResetModel();
    });
}

int TrashModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(entries_.size());
}

int TrashModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

const NoteEntry* TrashModel::entryAt(int row) const
{
    const std::vector<TrashedNote>& trash = store_->kept().trash;
    // Both sizes are checked because the trash may already have changed while entries_ keeps its
    // old length until keptChanged arrives.
    if (row < 0 || std::size_t(row) >= trash.size() || std::size_t(row) >= entries_.size())
        return nullptr;
    std::optional<NoteEntry>& entry = entries_[std::size_t(row)];
    if (!entry) {
        const NoteEntryList parsed = splitNotesDocument(trash[std::size_t(row)].html);
        // Markup without an entry is kept as an empty NoteEntry, so it is not parsed again at each
        // call. The returned pointer holds until the next reset.
        entry = parsed.empty() ? NoteEntry() : parsed.front();
    }
    return &*entry;
}

QVariant TrashModel::data(const QModelIndex& index, int role) const
{
    const NoteEntry* entry = index.isValid() ? entryAt(index.row()) : nullptr;
    if (!entry)
        return {};
    if (role == Qt::ToolTipRole)
        return entry->address;
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    // The row needs no check of its own here: entryAt found an entry, so it lies within the trash.
    if (index.column() == RemovedColumn)
        return dateTimeText(store_->kept().trash[std::size_t(index.row())].removed.toLocalTime());
    const NoteWording wording = wordingOf(*entry);
    QString text = wording.note.simplified();
    if (!wording.title.isEmpty())
        text += QStringLiteral("  –  ") + wording.title;
    return text;
}

QVariant TrashModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == NoteColumn ? tr("Notiz") : tr("Entfernt am");
}

} // namespace kestrova
