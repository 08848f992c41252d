#pragma once
// The side panel beside the web view: the notes of the page shown, as the
// notes tab's cards with the same actions, and below them the quotes that
// the page no longer holds ("Nicht mehr auf der Seite gefunden").
#include "core/notes/note_entry.h"

#include <QWidget>

class QLabel;
class QListWidget;
class QToolButton;

namespace kestrova {

class MyHomePageState;
class NoteCardActions;
class NotesListModel;
class NotesListView;
class PageNotesModel;

class PageNotesPanel : public QWidget {
    Q_OBJECT
public:
    explicit PageNotesPanel(MyHomePageState* state, QWidget* parent = nullptr);

    NotesListView* listView() const { return list_; }
    PageNotesModel* shownModel() const { return shown_; }
    QListWidget* missingList() const { return missing_; }
    QLabel* missingLabel() const { return missingLabel_; }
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

    MyHomePageState* state_;
    NotesListModel* model_ = nullptr;
    PageNotesModel* shown_ = nullptr;
    NotesListView* list_ = nullptr;
    NoteCardActions* actions_ = nullptr;
    QLabel* title_ = nullptr;
    QToolButton* close_ = nullptr;
    QLabel* missingLabel_ = nullptr;
    QListWidget* missing_ = nullptr;
};

} // namespace kestrova
