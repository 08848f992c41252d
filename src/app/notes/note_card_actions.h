#pragma once
// What the buttons, links and menus of a list of note cards do, for any list
// that shows the notes list's entries (the notes tab, the notes of a page):
// a link opens its page and puts the entry's comment into the note field,
// "Entfernen" and the menu's "Löschen" remove the card's own entry, "Publish"
// and "un-Publish" send it, "Zitat übernehmen" takes the page's wording of a
// changed quote into it. The card's menu also offers "Bearbeiten" (the
// card's editor), "Verlauf …", "Zwei Fassungen …" (for a note with two
// wordings) and "Text kopieren"; a finished edit is applied as a step the
// window can undo.
#include "core/notes/note_entry.h"

#include <QObject>
#include <QPointer>

#include <QDialog>
class QMenu;
class QModelIndex;
class QPoint;
class QAbstractProxyModel;

namespace kestrova {

class NotesListModel;
class NotesListView;
class NotesSession;
class Publisher;

class NoteCardActions : public QObject {
    Q_OBJECT
public:
    // `shown` is the view's model, a proxy over `entries` (the list of
    // `notes`' store).
    NoteCardActions(NotesSession* notes, Publisher* publisher, NotesListView* list, QAbstractProxyModel* shown,
                    NotesListModel* entries, QObject* parent = nullptr);

    // The card's menu while it is open.
    QMenu* contextMenu() const;
    // The dialog the menu opened last ("Verlauf …", "Zwei Fassungen …")
    // while it is open.
    QDialog* lastDialog() const { return lastDialog_; }

private:
    const NoteEntry* entryAt(const QModelIndex& index) const;
    int sourceRow(const QModelIndex& index) const;
    void tapLink(const QModelIndex& index, int link);
    // "Zitat übernehmen": the page's wording of the card's first changed quote.
    void takeQuote(const QModelIndex& index);
    // Opens the menu with "Löschen" at `globalPos`; choosing it removes the
    // card's entry once the menu has closed.
    void showDeleteContextMenu(const QModelIndex& index, const QPoint& globalPos);
    // Removes exactly this entry (by identity: of two entries that share an
    // id only this one); `row` is where it stood in the source when asked.
    void removeEntry(const NoteEntry& entry, int row);
    void openDialog(QDialog* dialog);
    // A card whose entry changes, or whose list is taken from the file
    // again, stays the current card.
    void keepCurrentCardThroughChanges();

    NotesSession* notes_;
    Publisher* publisher_;
    NotesListView* list_;
    QAbstractProxyModel* shown_;
    NotesListModel* entries_;
    QPointer<QMenu> menu_;
    QPointer<QDialog> lastDialog_;
    QString currentIdBeforeReset_; // the current card's note while the list is replaced
};

} // namespace kestrova
