/*
 * Shows the store's trash in a table and lets the user put a note back, delete one for good or
 * empty the trash. Restoring goes through NoteChanges and so becomes an undo step, while both
 * kinds of deleting call the store directly and record none. The rows come from TrashModel, which
 * resets when the store reports a change; updateButtons then brings the selection, the buttons and
 * the empty text into line. The dialog is modeless, so the trash can change while a question is
 * open.
 */
#include "app/trash/trash_dialog.h"

#include "app/trash/trash_model.h"
#include "app/undo/note_changes.h"
#include "core/store/notes_store.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrova {

TrashDialog::TrashDialog(NoteChanges* changes, QWidget* parent)
    : QDialog(parent)
    , changes_(changes)
    , model_(new TrashModel(changes->store(), this))
    , table_(new QTableView())
    , emptyText_(new QLabel(tr("Der Papierkorb ist leer.")))
    , restore_(new QPushButton(tr("Wiederherstellen")))
    , delete_(new QPushButton(tr("Endgültig löschen")))
    , empty_(new QPushButton(tr("Papierkorb leeren")))
{
    setObjectName(QStringLiteral("trashDialog"));
    setWindowTitle(tr("Papierkorb"));
    resize(640, 420);

    table_->setObjectName(QStringLiteral("trashList"));
    table_->setAccessibleName(tr("Papierkorb"));
    table_->setModel(model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setWordWrap(false);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setSectionResizeMode(TrashModel::NoteColumn, QHeaderView::Stretch);
    table_->horizontalHeader()->setSectionResizeMode(TrashModel::RemovedColumn, QHeaderView::ResizeToContents);
    emptyText_->setObjectName(QStringLiteral("trashEmpty"));
    emptyText_->setAlignment(Qt::AlignCenter);
    restore_->setObjectName(QStringLiteral("trashRestore"));
    delete_->setObjectName(QStringLiteral("trashDelete"));
    empty_->setObjectName(QStringLiteral("trashEmptyAll"));
    auto* close = new QPushButton(tr("Schließen"));
    close->setObjectName(QStringLiteral("trashClose"));
    restore_->setDefault(true);

    auto* days = new QLabel(tr("Entfernte Notizen bleiben %1 Tage im Papierkorb.").arg(changes->store()->trashDays()));
    days->setObjectName(QStringLiteral("trashDays"));
    auto* column = new QVBoxLayout(this);
    column->addWidget(table_, 1);
    column->addWidget(emptyText_, 1);
    column->addWidget(days);
    auto* buttons = new QHBoxLayout();
    buttons->addWidget(restore_);
    buttons->addWidget(delete_);
    buttons->addStretch(1);
    buttons->addWidget(empty_);
    buttons->addWidget(close);
    column->addLayout(buttons);

    connect(restore_, &QPushButton::clicked, this, &TrashDialog::restoreCurrent);
    connect(delete_, &QPushButton::clicked, this, &TrashDialog::deleteCurrent);
    connect(empty_, &QPushButton::clicked, this, &TrashDialog::emptyTrash);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(table_, &QTableView::doubleClicked, this, &TrashDialog::restoreCurrent);
    connect(model_, &QAbstractItemModel::modelReset, this, &TrashDialog::updateButtons);
    // The selection model belongs to the model set above, so this connection must come after
    // setModel. The order matters for modelReset too: the view connected first and has dropped its
    // old current index by the time updateButtons looks.
    connect(table_->selectionModel(), &QItemSelectionModel::currentChanged, this, &TrashDialog::updateButtons);
    updateButtons();
}

// Without a parent there is nothing to search, so each call makes a new dialog. A dialog that is
// found comes back as it is, and `changes` is not used.
TrashDialog* TrashDialog::openFor(NoteChanges* changes, QWidget* parent)
{
    if (auto* open = parent ? parent->findChild<TrashDialog*>(QString(), Qt::FindDirectChildrenOnly) : nullptr) {
        open->raise();
        open->activateWindow();
        return open;
    }
    auto* dialog = new TrashDialog(changes, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    return dialog;
}

int TrashDialog::currentRow() const
{
    const QModelIndex current = table_->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TrashDialog::updateButtons()
{
    const bool any = model_->rowCount() > 0;
    table_->setVisible(any);
    emptyText_->setVisible(!any);
    // After a reset nothing is current, so the first row is chosen. Setting it emits
    // currentChanged, which calls this method again; the nested call finds a valid row and goes no
    // deeper.
    if (any && currentRow() < 0)
        table_->setCurrentIndex(model_->index(0, 0));
    restore_->setEnabled(currentRow() >= 0);
    delete_->setEnabled(currentRow() >= 0);
    empty_->setEnabled(any);
}

bool TrashDialog::confirm(const QString& question)
{
    if (confirm_)
        return confirm_(question);
    // The message box runs its own event loop, in which this dialog may be destroyed. A dead
    // dialog counts as a no, so callers must return on false without touching a member.
    QPointer<TrashDialog> self(this);
    const auto answer = QMessageBox::question(this, tr("Papierkorb"), question, QMessageBox::Yes | QMessageBox::No,
                                              QMessageBox::No);
    return self && answer == QMessageBox::Yes;
}

void TrashDialog::restoreCurrent()
{
    const int row = currentRow();
    if (row < 0)
        return;
    changes_->restoreTrashedAt(row);
    // A model reset leaves row 0 current, so the old place is chosen again: with row 2 of three
    // restored, min(2, 1) picks row 1, the new last one.
    if (model_->rowCount() > 0)
        table_->setCurrentIndex(model_->index(std::min(row, model_->rowCount() - 1), 0));
}

void TrashDialog::deleteCurrent()
{
    const int row = currentRow();
    if (row < 0)
        return;
    // The answer may come after the trash changed: the note asked about is
    // found again by what it is.
    const TrashedNote item = changes_->store()->kept().trash[std::size_t(row)];
    if (!confirm(tr("Diese Notiz endgültig löschen?")))
        return;
    // Equality decides, not the old row: an item that has moved from row 0 to row 1 is deleted at
    // 1, and one that is gone leaves the trash untouched.
    const std::vector<TrashedNote>& trash = changes_->store()->kept().trash;
    const auto it = std::find(trash.begin(), trash.end(), item);
    if (it != trash.end())
        changes_->store()->deleteTrashedAt(int(it - trash.begin()));
}

void TrashDialog::emptyTrash()
{
    const int count = model_->rowCount();
    const QString question = count == 1 ? tr("Die Notiz im Papierkorb endgültig löschen?")
                                        : tr("Alle %1 Notizen im Papierkorb endgültig löschen?").arg(count);
    if (count == 0 || !confirm(question))
        return;
    changes_->store()->emptyTrash();
}

} // namespace kestrova
