#pragma once
// "Zwei Fassungen": a note that two machines (or two programs) edited
// differently, with both wordings side by side. The user keeps one; the
// other goes to the note's history (a step the window can undo).
#include <QDialog>

class QLabel;
class QPushButton;

namespace kestrova {

class NoteChanges;

class TwoWordingsDialog : public QDialog {
    Q_OBJECT
public:
    TwoWordingsDialog(NoteChanges* changes, const QString& noteId, QWidget* parent = nullptr);

    QLabel* ownLabel() const { return own_; }
    QLabel* otherLabel() const { return other_; }
    QPushButton* keepOwnButton() const { return keepOwn_; }
    QPushButton* keepOtherButton() const { return keepOther_; }

private:
    void keep(bool other);

    NoteChanges* changes_;
    QString noteId_;
    QLabel* own_;
    QLabel* other_;
    QPushButton* keepOwn_;
    QPushButton* keepOther_;
};

} // namespace kestrova
