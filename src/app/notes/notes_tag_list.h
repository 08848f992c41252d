#pragma once
// The tag list beside the notes: every tag with the number of notes that
// carry it (tag_counts_model.h). A click on a tag narrows the notes list to
// it; its menu renames or removes it on every note (after asking) and gives
// it one of the eight colours.
#include <QWidget>

class QLabel;
class QListView;
class QMenu;

namespace kestrova {

class NoteChanges;
class TagColors;
class TagCountsModel;
class TagIndex;

class NotesTagList : public QWidget {
    Q_OBJECT
public:
    NotesTagList(const TagIndex* index, NoteChanges* changes, TagColors* colors, QWidget* parent = nullptr);

    QListView* listView() const { return list_; }
    TagCountsModel* model() const { return model_; }
    // The menu of a tag while it is open (tests).
    QMenu* menu() const { return menu_; }

    // What the menu's entries do, for the tag of `row`: ask for a new name
    // and rename it; ask and remove it; give it a colour (-1: none).
    void renameAt(int row);
    void removeAt(int row);
    void setColorAt(int row, int color);

Q_SIGNALS:
    // A tag was clicked (or chosen with Return): narrow the notes to it.
    void tagActivated(const QString& tag);

private:
    void showMenu(const QPoint& pos);
    void updateEmpty();

    NoteChanges* changes_;
    TagColors* colors_;
    TagCountsModel* model_;
    QListView* list_;
    QLabel* empty_;
    QMenu* menu_ = nullptr;
};

} // namespace kestrova
