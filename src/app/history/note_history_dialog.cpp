/*
 * Shows one note's present wording with its earlier ones beneath and puts the selected one back.
 * The note is held by id and its position looked up afresh on each refresh and each restore, so
 * entries may shift in the store while the dialog is open. A restore goes through NoteChanges and
 * touches no widget itself: the store's signals drive refresh(), which rebuilds the rows in the
 * order of historyAt(). A row's number is therefore also the history index that restoreCurrent()
 * hands back.
 */
#include "app/history/note_history_dialog.h"

#include "app/undo/note_changes.h"
#include "core/notes/note_wording.h"
#include "core/store/notes_store.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace kestrova {

QString wordingText(const QString& date, const QString& title, const QString& note)
{
    // With the title "Reise" the first line is the date, " – " and "Reise"; with an empty title
    // the dash goes too. The line break is added in either case, so an empty note leaves a
    // trailing break.
    QString head = date;
    if (!title.isEmpty())
        head += QStringLiteral(" – ") + title;
    return head + u'\n' + note;
}

NoteHistoryDialog::NoteHistoryDialog(NoteChanges* changes, const QString& noteId, QWidget* parent)
    : QDialog(parent)
    , changes_(changes)
    , noteId_(noteId)
    , current_(new QLabel())
    , list_(new QListView())
    , model_(new QStandardItemModel(this))
    , none_(new QLabel(tr("Diese Notiz hat keine früheren Fassungen.")))
    , restore_(new QPushButton(tr("Wiederherstellen")))
{
    setObjectName(QStringLiteral("noteHistoryDialog"));
    setWindowTitle(tr("Verlauf"));
    resize(560, 420);
    current_->setObjectName(QStringLiteral("historyCurrent"));
    // A note may hold text that looks like markup; plain format shows it as typed.
    current_->setTextFormat(Qt::PlainText);
    current_->setWordWrap(true);
    list_->setObjectName(QStringLiteral("historyList"));
    list_->setAccessibleName(tr("Frühere Fassungen"));
    list_->setModel(model_);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setWordWrap(true);
    list_->setSpacing(4);
    none_->setObjectName(QStringLiteral("historyNone"));
    restore_->setObjectName(QStringLiteral("historyRestore"));
    restore_->setDefault(true);
    auto* close = new QPushButton(tr("Schließen"));

    auto* column = new QVBoxLayout(this);
    auto* currentTitle = new QLabel(tr("Jetzt"));
    QFont bold = currentTitle->font();
    bold.setBold(true);
    currentTitle->setFont(bold);
    column->addWidget(currentTitle);
    column->addWidget(current_);
    auto* earlierTitle = new QLabel(tr("Frühere Fassungen"));
    earlierTitle->setFont(bold);
    earlierTitle->setBuddy(list_);
    column->addWidget(earlierTitle);
    column->addWidget(list_, 1);
    column->addWidget(none_);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(restore_);
    buttons->addWidget(close);
    column->addLayout(buttons);

    connect(restore_, &QPushButton::clicked, this, &NoteHistoryDialog::restoreCurrent);
    connect(list_, &QListView::doubleClicked, this, &NoteHistoryDialog::restoreCurrent);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(changes_->store(), &NotesStore::keptChanged, this, &NoteHistoryDialog::refresh);
    connect(changes_->store(), &NoteEntrySource::entriesReset, this, &NoteHistoryDialog::refresh);
    // The first fill has to be asked for, since the signals only report later changes.
    refresh();
}

void NoteHistoryDialog::refresh()
{
    NotesStore* store = changes_->store();
    const int index = store->indexOfId(noteId_);
    // Emptied before the index is tested: for a note that has left the list no rows remain, so the
    // code below hides the list and disables the restore button.
    model_->clear();
    if (index < 0) {
        current_->setText(tr("Diese Notiz ist nicht mehr in der Liste."));
    } else {
        const NoteWording now = wordingOf(store->entries()[std::size_t(index)]);
        current_->setText(wordingText(now.date, now.title, now.note));
        for (const NoteWording& w : store->historyAt(index)) {
            auto* item = new QStandardItem(wordingText(w.date, w.title, w.note));
            item->setToolTip(w.note);
            model_->appendRow(item);
        }
    }
    const bool any = model_->rowCount() > 0;
    list_->setVisible(any);
    none_->setVisible(!any);
    // Clearing the model also dropped the current row. Choosing row 0 gives the restore button a
    // target without a click first.
    if (any)
        list_->setCurrentIndex(model_->index(0, 0));
    restore_->setEnabled(any);
}

void NoteHistoryDialog::restoreCurrent()
{
    const QModelIndex current = list_->currentIndex();
    const int index = changes_->store()->indexOfId(noteId_);
    // The lookup is repeated here because the position may have changed since the rows were built.
    // With no current row, or with the note gone, the request is dropped.
    if (!current.isValid() || index < 0)
        return;
    changes_->restoreWordingAt(index, current.row());
}

} // namespace kestrova
