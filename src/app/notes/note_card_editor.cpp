/*
 * Builds the small form for a note's title and remark and reports how it ended. Buttons and
 * shortcuts lead to the same two signals, finished() and cancelled(). The form neither closes
 * itself nor stores anything: whoever listens reads title() and note() while it still exists.
 */
#include "app/notes/note_card_editor.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

namespace kestrova {

NoteCardEditor::NoteCardEditor(QWidget* parent)
    : QFrame(parent)
    , title_(new QLineEdit())
    , note_(new QPlainTextEdit())
    , done_(new QPushButton(tr("Fertig")))
    , cancel_(new QPushButton(tr("Abbrechen")))
{
    setObjectName(QStringLiteral("noteCardEditor"));
    setAccessibleName(tr("Notiz bearbeiten"));
    setFrameShape(QFrame::StyledPanel);
    // A child widget paints no background by default, so the card beneath would show through.
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);

    title_->setObjectName(QStringLiteral("noteCardEditorTitle"));
    title_->setAccessibleName(tr("Seitentitel"));
    title_->setPlaceholderText(tr("Seitentitel"));
    note_->setObjectName(QStringLiteral("noteCardEditorNote"));
    note_->setAccessibleName(tr("Notiz"));
    note_->setPlaceholderText(tr("Notiz"));
    // Tab moves on to the next widget instead of typing a tab into the remark.
    note_->setTabChangesFocus(true);
    const QFontMetrics fm(note_->font());
    // Room for four lines plus 12 pixels: a line spacing of 17 gives 17 * 4 + 12 = 80.
    note_->setMinimumHeight(fm.lineSpacing() * 4 + 12);
    done_->setObjectName(QStringLiteral("noteCardEditorDone"));
    done_->setToolTip(tr("Fertig (Strg+Eingabe)"));
    done_->setDefault(true);
    cancel_->setObjectName(QStringLiteral("noteCardEditorCancel"));
    cancel_->setToolTip(tr("Abbrechen (Esc)"));

    // The fields and buttons were created without a parent; adding them to this layout makes them
    // children of the editor, which then deletes them.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 8, 10, 6);
    column->setSpacing(4);
    auto* titleLabel = new QLabel(tr("Seitentitel"));
    titleLabel->setBuddy(title_);
    column->addWidget(titleLabel);
    column->addWidget(title_);
    auto* noteLabel = new QLabel(tr("Notiz"));
    noteLabel->setBuddy(note_);
    column->addWidget(noteLabel);
    // The only stretch in the column, so extra height goes to the remark.
    column->addWidget(note_, 1);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(cancel_);
    buttons->addWidget(done_);
    column->addLayout(buttons);

    connect(done_, &QPushButton::clicked, this, &NoteCardEditor::finished);
    connect(cancel_, &QPushButton::clicked, this, &NoteCardEditor::cancelled);
    // The keys hold in every field of the editor, before the field sees them.
    auto* finish = new QAction(this);
    // Key_Return is the main key, Key_Enter the one on the keypad.
    finish->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    // Limits the shortcut to when the focus is in the editor or one of its children, so it does
    // not act elsewhere in the window.
    finish->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(finish, &QAction::triggered, this, &NoteCardEditor::finished);
    addAction(finish);
    auto* cancel = new QAction(this);
    cancel->setShortcut(QKeySequence(Qt::Key_Escape));
    cancel->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(cancel, &QAction::triggered, this, &NoteCardEditor::cancelled);
    addAction(cancel);
    // Focus given to the editor as a whole lands in the remark.
    setFocusProxy(note_);
}

void NoteCardEditor::setWording(const QString& title, const QString& note)
{
    if (filled_)
        return;
    // Set even when both texts are empty, so a later call cannot overwrite what was typed since.
    filled_ = true;
    title_->setText(title);
    note_->setPlainText(note);
    note_->moveCursor(QTextCursor::End);
}

QString NoteCardEditor::title() const
{
    return title_->text();
}

QString NoteCardEditor::note() const
{
    return note_->toPlainText();
}

} // namespace kestrova
