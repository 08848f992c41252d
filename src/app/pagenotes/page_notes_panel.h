#pragma once
// The side panel beside the web view: the notes of the page shown, as the
// notes tab's cards with the same actions, then the marked passages in the
// page's order ("Markierte Stellen", each with its quote and note, as text a
// screen reader reads; choosing one scrolls the page to it), and the quotes that
// the page holds in other words ("Zitat geändert": the note's wording and the
// page's) and those it no longer holds ("Nicht mehr auf der Seite
// gefunden", each with its note and the context it was taken in). A click on
// one of those shows its note's card.
#include "app/pagenotes/page_notes_parts.h"
#include "core/notes/note_entry.h"

#include <QWidget>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QToolButton;

namespace kestrova {

class NoteCardActions;
class NotesListModel;
class NotesListView;
class PageNotesModel;

class PageNotesPanel : public QWidget {
    Q_OBJECT
public:
    explicit PageNotesPanel(const PageNotesParts& parts, QWidget* parent = nullptr);

    NotesListView* listView() const { return list_; }
    PageNotesModel* shownModel() const { return shown_; }
    QListWidget* missingList() const { return missing_; }
    QLabel* missingLabel() const { return missingLabel_; }
    QListWidget* changedList() const { return changed_; }
    QListWidget* marksList() const { return marks_; }
    // Makes the mark of quote `quote` (of PageNotes::quotes()) the current
    // entry of the marks list, gives that list the focus (a screen reader
    // reads the entry) and shows the card of its note.
    void showMark(int quote);
    QLabel* changedLabel() const { return changedLabel_; }
    QToolButton* closeButton() const { return close_; }
    // Makes the card of `entry` the current one and scrolls it into view.
    void showEntry(const NoteEntry& entry);

Q_SIGNALS:
    void closeRequested();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void pageChanged();
    void updateMissing();
    void showEntryOf(const QListWidgetItem* item);
    void updateMarks();

    PageNotesParts parts_;
    NotesListModel* model_ = nullptr;
    PageNotesModel* shown_ = nullptr;
    NotesListView* list_ = nullptr;
    NoteCardActions* actions_ = nullptr;
    QLabel* title_ = nullptr;
    QToolButton* close_ = nullptr;
    QLabel* missingLabel_ = nullptr;
    QListWidget* missing_ = nullptr;
    QLabel* marksLabel_ = nullptr;
    QListWidget* marks_ = nullptr;
    QLabel* changedLabel_ = nullptr;
    QListWidget* changed_ = nullptr;
};

} // namespace kestrova
