#pragma once
// The side panel beside the web view: the notes of the page shown, as the
// notes tab's cards with the same actions, and below them the quotes that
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

    PageNotesParts parts_;
    NotesListModel* model_ = nullptr;
    PageNotesModel* shown_ = nullptr;
    NotesListView* list_ = nullptr;
    NoteCardActions* actions_ = nullptr;
    QLabel* title_ = nullptr;
    QToolButton* close_ = nullptr;
    QLabel* missingLabel_ = nullptr;
    QListWidget* missing_ = nullptr;
    QLabel* changedLabel_ = nullptr;
    QListWidget* changed_ = nullptr;
};

} // namespace kestrova
