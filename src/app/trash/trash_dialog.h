#pragma once
// "Papierkorb": the notes removed from the list, with the time of their
// removal. "Wiederherstellen" puts the chosen note back where it stood (a
// step the window can undo); "Endgültig löschen" and "Papierkorb leeren"
// delete for good, each after a question whose default answer keeps the
// notes. The text below tells how long the trash keeps a note.
#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;
class QTableView;

namespace kestrova {

class NoteChanges;
class TrashModel;

class TrashDialog : public QDialog {
    Q_OBJECT
public:
    explicit TrashDialog(NoteChanges* changes, QWidget* parent = nullptr);

    // Asks a yes/no question (default: a message box whose default is no);
    // tests answer it themselves.
    using Confirm = std::function<bool(const QString& question)>;
    void setConfirm(Confirm confirm) { confirm_ = std::move(confirm); }

    QTableView* table() const { return table_; }
    TrashModel* model() const { return model_; }
    QPushButton* restoreButton() const { return restore_; }
    QPushButton* deleteButton() const { return delete_; }
    QPushButton* emptyButton() const { return empty_; }
    QLabel* emptyLabel() const { return emptyText_; }

    // Opens the window's trash (one at a time).
    static TrashDialog* openFor(NoteChanges* changes, QWidget* parent);

private:
    int currentRow() const;
    void restoreCurrent();
    void deleteCurrent();
    void emptyTrash();
    void updateButtons();
    bool confirm(const QString& question);

    NoteChanges* changes_;
    TrashModel* model_;
    QTableView* table_;
    QLabel* emptyText_;
    QPushButton* restore_;
    QPushButton* delete_;
    QPushButton* empty_;
    Confirm confirm_;
};

} // namespace kestrova
