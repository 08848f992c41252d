#pragma once
// What assistive technology sees of the notes list. The list is a List whose
// children are its rows; each row is a ListItem named by the card's title,
// date and comment (described by its address), with the card's three painted
// buttons as Button children named by their labels. A button's press action
// does what clicking it does; its rectangle is the one the card delegate
// paints.
//
// The child interfaces of the rows are made on demand and dropped whenever
// the rows of the list change (insert, remove, reset, layout change).
class QAccessibleInterface;
class QObject;
class QString;

namespace kestrova {

// The factory for QAccessible::installFactory: an interface for a
// NotesListView, null for any other object. NotesListView installs it once.
QAccessibleInterface* notesListAccessibleFactory(const QString& className, QObject* object);

} // namespace kestrova
