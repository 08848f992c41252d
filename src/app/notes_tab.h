#pragma once
// The notes tab: the entries of the notes list as cards.
#include "core/html/html_document.h"
#include "core/notes_document.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QMenu;
class QStackedLayout;

namespace kestrova {

class MyHomePageState;
class NotesListView;

class NotesTab : public QWidget {
    Q_OBJECT
public:
    explicit NotesTab(MyHomePageState* state, QWidget* parent = nullptr);

    // The centred text shown when there are no entries.
    QLabel* emptyLabel() const { return empty_; }
    // The cards, shown when there are entries.
    NotesListView* listView() const { return list_; }
    // The delete menu of a link while it is open.
    QMenu* contextMenu() const;

private:
    void rebuild();
    // Keeps elements_ in step with the store's entries.
    void bindEntries();
    void tapLink(const HtmlElement& link);
    // Removes the card's own entry (also when another shares its id).
    void removeEntry(const HtmlElement& entry);
    // Opens the menu with "Löschen" at the pointer; choosing it removes the
    // card's entry once the menu has closed.
    void showDeleteContextMenu(const HtmlElement& entry, const QPoint& globalPos);

    MyHomePageState* state_;
    QStackedLayout* stack_ = nullptr;
    QWidget* emptyPage_ = nullptr;
    QLabel* empty_ = nullptr;
    NotesListView* list_ = nullptr;
    QPointer<QMenu> menu_;
    // Each listed entry parsed for its card (links, comment), in list order.
    NoteElements elements_;
};

} // namespace kestrova
