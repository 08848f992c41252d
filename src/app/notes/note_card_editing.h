#pragma once
// The card that is being edited in a notes list (one at a time): its row,
// the height its editor wants (the card grows to it while it stands over
// it), and the wording the editor ended with. The card delegate makes the
// editor (NoteCardEditor) through Qt's item editing, so a view's edit(index)
// starts it; committed() tells the wording to whoever applies it.
#include <QObject>
#include <QPersistentModelIndex>
#include <QPointer>

#include "app/notes/note_card_editor.h"

namespace kestrova {

class NoteCardEditor;

class NoteCardEditing : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The editor open now, null when none.
    NoteCardEditor* editor() const { return editor_; }
    const QPersistentModelIndex& index() const { return index_; }
    // The card height the editor of `index` needs; 0 when it is not edited.
    int heightFor(const QModelIndex& index) const;

    void begin(NoteCardEditor* editor, const QModelIndex& index);
    void commit(NoteCardEditor* editor);

Q_SIGNALS:
    // The editor of `index` ended with "Fertig" (the texts as typed); told
    // once control is back in the event loop, after the editor has closed.
    void committed(const QModelIndex& index, const QString& title, const QString& note);
    // The row's card changes its height (an editor opened or closed).
    void heightChanged(const QModelIndex& index);

private:
    QPointer<NoteCardEditor> editor_;
    QPersistentModelIndex index_;
};

} // namespace kestrova
