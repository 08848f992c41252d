/*
 * Follows an index down through its proxy models, one mapToSource per layer, until a
 * NotesListModel yields the entry; an invalid index or any other model gives null.
 */
#include "app/notes/note_entry_at.h"

#include "app/notes/notes_list_model.h"

#include <QAbstractProxyModel>

namespace kestrova {

const NoteEntry* noteEntryAt(const QModelIndex& index)
{
    QModelIndex at = index;
    while (at.isValid()) {
        if (const auto* list = qobject_cast<const NotesListModel*>(at.model()))
            return list->entryAt(at.row());
        const auto* proxy = qobject_cast<const QAbstractProxyModel*>(at.model());
        if (!proxy)
            return nullptr;
        at = proxy->mapToSource(at);
    }
    return nullptr;
}

} // namespace kestrova
