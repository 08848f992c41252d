/*
 * Puts the two wordings of one note side by side and passes the user's choice to NoteChanges. The
 * texts are read once, in the constructor, and don't follow later changes of the store. Only the
 * note's id is kept, so keep() finds the position again when a button is pressed. Both choices end
 * with accept(), cancelling with reject().
 */
#include "app/history/two_wordings_dialog.h"

#include "app/history/note_history_dialog.h"
#include "app/undo/note_changes.h"
#include "core/notes/note_wording.h"
#include "core/store/notes_store.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrova {

TwoWordingsDialog::TwoWordingsDialog(NoteChanges* changes, const QString& noteId, QWidget* parent)
    : QDialog(parent)
    , changes_(changes)
    , noteId_(noteId)
    , own_(new QLabel())
    , other_(new QLabel())
    , keepOwn_(new QPushButton(tr("Diese Fassung behalten")))
    , keepOther_(new QPushButton(tr("Die andere behalten")))
{
    setObjectName(QStringLiteral("twoWordingsDialog"));
    setWindowTitle(tr("Zwei Fassungen"));
    resize(640, 320);
    NotesStore* store = changes_->store();
    const int index = store->indexOfId(noteId_);
    // These stay default-made when the id isn't in the store; the dialog still opens, but with
    // both keep buttons disabled.
    NoteWording mine;
    NoteWording theirs;
    if (index >= 0) {
        // The reference is used only inside this block; the wordings are copied out, so nothing
        // here points into the store's list afterwards.
        const NoteEntry& entry = store->entries()[std::size_t(index)];
        mine = wordingOf(entry);
        theirs = entry.otherWording();
    }
    for (QLabel* l : {own_, other_}) {
        l->setTextFormat(Qt::PlainText);
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        l->setFrameShape(QFrame::StyledPanel);
        l->setMargin(6);
    }
    own_->setObjectName(QStringLiteral("ownWording"));
    other_->setObjectName(QStringLiteral("otherWording"));
    own_->setText(wordingText(mine.date, mine.title, mine.note));
    other_->setText(wordingText(theirs.date, theirs.title, theirs.note));
    keepOwn_->setObjectName(QStringLiteral("keepOwnWording"));
    keepOther_->setObjectName(QStringLiteral("keepOtherWording"));

    auto* grid = new QGridLayout();
    grid->addWidget(new QLabel(tr("Diese Fassung (%1)").arg(mine.date)), 0, 0);
    grid->addWidget(new QLabel(tr("Die andere Fassung (%1)").arg(theirs.date)), 0, 1);
    grid->addWidget(own_, 1, 0);
    grid->addWidget(other_, 1, 1);
    grid->addWidget(keepOwn_, 2, 0);
    grid->addWidget(keepOther_, 2, 1);
    // Extra height goes to the row with the texts, not to the captions or the buttons.
    grid->setRowStretch(1, 1);
    auto* column = new QVBoxLayout(this);
    column->addLayout(grid, 1);
    column->addWidget(new QLabel(tr("Die nicht behaltene Fassung kommt in den Verlauf der Notiz.")));
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* cancel = new QPushButton(tr("Abbrechen"));
    buttons->addWidget(cancel);
    column->addLayout(buttons);
    keepOwn_->setEnabled(index >= 0);
    keepOther_->setEnabled(index >= 0);

    // The flag tells which wording stays: false for the note's own, true for the other.
    connect(keepOwn_, &QPushButton::clicked, this, [this]() { keep(false); });
    connect(keepOther_, &QPushButton::clicked, this, [this]() { keep(true); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TwoWordingsDialog::keep(bool other)
{
    // The index from the constructor isn't reused, as the list may have changed while the dialog
    // was open. A note that has gone since is left alone and the dialog just closes.
    const int index = changes_->store()->indexOfId(noteId_);
    if (index >= 0)
        changes_->keepWordingAt(index, other);
    accept();
}

} // namespace kestrova
