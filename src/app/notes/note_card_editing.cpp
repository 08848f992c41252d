/*
 * Carries an in-place edit from the view's edit(index) to the wording's announcement.
 * createEditor() opens the form and registers it through begin(), whose heightChanged() tells
 * listeners that the row's height differs. Ending the form with finished() emits commitData(), on
 * which the view calls setModelData(); that leads to commit() and, one turn of the event loop
 * later, committed(). Cancelling skips this and only closes the editor. The delegate and
 * NoteCardEditing share the current editor and its row.
 */
#include "app/notes/note_card_editing.h"

#include "app/notes/note_card_delegate.h"
#include "app/notes/note_card_editor.h"
#include "app/notes/note_entry_at.h"
#include "app/notes/notes_list_model.h"
#include "core/notes/note_wording.h"
#include "core/notes/notes_document.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QTimer>

namespace kestrova {

int NoteCardEditing::heightFor(const QModelIndex& index) const
{
    // An editor that was destroyed or a row that was removed also gives 0, since both are held by
    // guarded handles.
    if (!editor_ || !index_.isValid() || index_ != index)
        return 0;
    return editor_->sizeHint().height();
}

void NoteCardEditing::begin(NoteCardEditor* editor, const QModelIndex& index)
{
    editor_ = editor;
    index_ = index;
    const QPersistentModelIndex row = index;
    // QPointers are cleared before destroyed() is emitted, so heightFor() already gives 0 when the
    // signal below asks for the row's new height.
    connect(editor, &QObject::destroyed, this, [this, row]() {
        // If another row's editor has begun meanwhile, index_ names that row and must stay.
        if (index_ == row)
            index_ = QPersistentModelIndex();
        if (row.isValid())
            Q_EMIT heightChanged(row);
    });
    Q_EMIT heightChanged(index);
}

void NoteCardEditing::commit(NoteCardEditor* editor)
{
    if (editor != editor_ || !index_.isValid())
        return;
    // Once the view is done with its editor: the change replaces the row.
    const QPersistentModelIndex row = index_;
    // The texts are copied now because the editor may be gone when the timer fires; the row is
    // checked again then, as it may be removed in between.
    QTimer::singleShot(0, this, [this, row, title = editor->title(), note = editor->note()]() {
        if (row.isValid())
            Q_EMIT committed(row, title, note);
    });
}

// ---- the delegate's part: Qt's item editing ---------------------------------------

QWidget* NoteCardDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    auto* editor = new NoteCardEditor(parent);
    editor->setFont(view_->font());
    NoteCardEditing* editing = editing_;
    QAbstractItemView* view = view_;
    // The list takes the focus back from the editor's fields.
    auto close = [editing, editor, view](bool commit) {
        // This method is const but the signals are not, so the delegate is reached as the parent
        // of `editing`, which must be this delegate.
        auto* delegate = qobject_cast<NoteCardDelegate*>(editing->parent());
        const QWidget* focus = QApplication::focusWidget();
        if (focus && (focus == editor || editor->isAncestorOf(focus)))
            view->setFocus(Qt::OtherFocusReason);
        // Commit comes before close: the view needs the editor still open to hand it to
        // setModelData().
        if (commit)
            Q_EMIT delegate->commitData(editor);
        Q_EMIT delegate->closeEditor(editor, commit ? QAbstractItemDelegate::NoHint
                                                    : QAbstractItemDelegate::RevertModelCache);
    };
    connect(editor, &NoteCardEditor::finished, editing, [close]() { close(true); });
    connect(editor, &NoteCardEditor::cancelled, editing, [close]() { close(false); });
    editing->begin(editor, index);
    return editor;
}

void NoteCardDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* cardEditor = qobject_cast<NoteCardEditor*>(editor);
    if (!cardEditor)
        return;
    const NoteEntry* entry = entryOf(index);
    if (!entry)
        entry = noteEntryAt(index);
    // Declared outside the block because `entry` points to it until wordingOf() has run.
    NoteEntry fromRoles;
    if (!entry) {
        const NoteEntryList parsed = splitNotesDocument(index.data(NotesListModel::HtmlRole).toString());
        if (parsed.empty())
            return;
        fromRoles = parsed.front();
        entry = &fromRoles;
    }
    const NoteWording wording = wordingOf(*entry);
    cardEditor->setWording(wording.title, wording.note);
}

void NoteCardDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex&) const
{
    // The list's store applies the wording (as an undoable step), not the model.
    if (auto* cardEditor = qobject_cast<NoteCardEditor*>(editor))
        editing_->commit(cardEditor);
}

void NoteCardDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const
{
    editor->setGeometry(cardRect(option.rect, index));
}

} // namespace kestrova
