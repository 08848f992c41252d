#pragma once
// "Verlauf": a note's earlier wordings, newest first, each with the date it
// was written, below the wording it has now. "Wiederherstellen" makes the
// chosen one the note's wording: an edit like any other (its wording now
// joins the history, and the window can undo it).
#include <QDialog>

class QLabel;
class QListView;
class QPushButton;
class QStandardItemModel;

namespace kestrova {

class NoteChanges;

class NoteHistoryDialog : public QDialog {
    Q_OBJECT
public:
    // For the note whose id is `noteId` in the list of `changes`' store.
    NoteHistoryDialog(NoteChanges* changes, const QString& noteId, QWidget* parent = nullptr);

    QLabel* currentLabel() const { return current_; }
    QListView* list() const { return list_; }
    QStandardItemModel* model() const { return model_; }
    QPushButton* restoreButton() const { return restore_; }

private:
    void refresh();
    void restoreCurrent();

    NoteChanges* changes_;
    QString noteId_;
    QLabel* current_;
    QListView* list_;
    QStandardItemModel* model_;
    QLabel* none_;
    QPushButton* restore_;
};

// A wording as the dialogs show it: "date – title" on a line, the note below.
QString wordingText(const QString& date, const QString& title, const QString& note);

} // namespace kestrova
