/*
 * Shows the tags through a TagCountsModel and turns clicks and menu choices into a signal or a
 * change. The menu entries carry only a row number; renameAt, removeAt and setColorAt look up the
 * tag from it and hand the work to NoteChanges or TagColors. The rows are not edited here: they
 * change when the model resets, which also decides whether the empty text shows. Without
 * NoteChanges renaming and removing do nothing, and without TagColors the colour menu is left out.
 */
#include "app/notes/notes_tag_list.h"

#include "app/notes/tag_colors.h"
#include "app/notes/tag_counts_model.h"
#include "app/undo/note_changes.h"
#include "core/notes/note_tags.h"

#include <QActionGroup>
#include <QInputDialog>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QVBoxLayout>

namespace kestrova {

NotesTagList::NotesTagList(const TagIndex* index, NoteChanges* changes, TagColors* colors, QWidget* parent)
    : QWidget(parent)
    , changes_(changes)
    , colors_(colors)
    , model_(new TagCountsModel(index, colors, this))
    , list_(new QListView())
    , empty_(new QLabel(tr("Noch keine Schlagwörter.")))
{
    setObjectName(QStringLiteral("notesTagList"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* title = new QLabel(tr("Schlagwörter"));
    title->setObjectName(QStringLiteral("notesTagListTitle"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    title->setBuddy(list_);
    column->addWidget(title);
    list_->setObjectName(QStringLiteral("notesTagListView"));
    list_->setAccessibleName(tr("Schlagwörter"));
    list_->setModel(model_);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    list_->setUniformItemSizes(true);
    // The list takes all spare height. It was made without a parent; being added to the layout
    // makes it a child of this widget, which then owns it.
    column->addWidget(list_, 1);
    empty_->setObjectName(QStringLiteral("notesTagListEmpty"));
    empty_->setWordWrap(true);
    column->addWidget(empty_);

    connect(list_, &QListView::clicked, this, [this](const QModelIndex& i) { Q_EMIT tagActivated(model_->tagAt(i.row())); });
    connect(list_, &QListView::activated, this, [this](const QModelIndex& i) { Q_EMIT tagActivated(model_->tagAt(i.row())); });
    connect(list_, &QListView::customContextMenuRequested, this, &NotesTagList::showMenu);
    // The model changes its rows by resets alone, so this one signal keeps the empty text right.
    connect(model_, &QAbstractItemModel::modelReset, this, &NotesTagList::updateEmpty);
    // The model filled itself in its own constructor, before the connection above existed, so the
    // first state is set by hand.
    updateEmpty();
}

void NotesTagList::updateEmpty()
{
    empty_->setVisible(model_->rowCount() == 0);
}

void NotesTagList::showMenu(const QPoint& pos)
{
    // The signal's position and indexAt both use viewport coordinates. A point below the last row
    // has no index and opens no menu.
    const QModelIndex index = list_->indexAt(pos);
    if (!index.isValid())
        return;
    const int row = index.row();
    // popup() returns at once, so the menu has to outlive this call: it stays in menu_ until the
    // next one replaces it.
    delete menu_;
    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("notesTagMenu"));
    menu_->addAction(tr("Umbenennen …"), this, [this, row]() { renameAt(row); });
    menu_->addAction(tr("Entfernen …"), this, [this, row]() { removeAt(row); });
    if (colors_) {
        QMenu* colorMenu = menu_->addMenu(tr("Farbe"));
        // The group is exclusive by default, so ticking one colour unticks the others and "Keine
        // Farbe".
        auto* group = new QActionGroup(colorMenu);
        const std::optional<TagColor> current = colors_->colorOf(model_->tagAt(row));
        QAction* none = colorMenu->addAction(tr("Keine Farbe"), this, [this, row]() { setColorAt(row, -1); });
        none->setCheckable(true);
        none->setChecked(!current);
        group->addAction(none);
        for (int c = 0; c < kTagColorCount; ++c) {
            QAction* a = colorMenu->addAction(tagColorName(TagColor(c)), this, [this, row, c]() { setColorAt(row, c); });
            a->setCheckable(true);
            // Without a colour `current` is empty and equals no TagColor, so only "Keine Farbe" is
            // ticked.
            a->setChecked(current == TagColor(c));
            group->addAction(a);
        }
    }
    menu_->popup(list_->viewport()->mapToGlobal(pos));
}

void NotesTagList::renameAt(int row)
{
    // The name is copied before the dialog opens: the dialog runs the event loop, and a model
    // reset during it could put another tag on this row.
    const QString tag = model_->tagAt(row);
    if (tag.isEmpty() || !changes_)
        return;
    bool ok = false;
    const QString typed = QInputDialog::getText(this, tr("Schlagwort umbenennen"),
                                                tr("Neuer Name für #%1 (auf allen Notizen):").arg(tag),
                                                QLineEdit::Normal, tag, &ok);
    // The comparison is exact, so a change of case alone still goes on to the rename.
    if (!ok || typed.trimmed() == tag)
        return;
    const std::optional<QString> newTag = tagFromText(typed);
    if (!newTag) {
        QMessageBox::warning(this, tr("Schlagwort umbenennen"),
                             tr("„%1“ ist kein Schlagwort: Buchstaben, Ziffern, - und _, mit mindestens einem "
                                "Buchstaben.")
                                 .arg(typed.trimmed()));
        return;
    }
    const std::optional<TagColor> color = colors_ ? colors_->colorOf(tag) : std::nullopt;
    changes_->renameTag(tag, *newTag);
    // The colour goes with the name (and stays with the old one, for an undo).
    if (colors_ && color && tagKey(tag) != tagKey(*newTag))
        colors_->setColor(*newTag, color);
}

void NotesTagList::removeAt(int row)
{
    const QString tag = model_->tagAt(row);
    if (tag.isEmpty() || !changes_)
        return;
    const int count = model_->data(model_->index(row), TagCountsModel::CountRole).toInt();
    // tr() fills in the count for %n and arg() then the tag. Cancel is the default button, so a
    // hasty Return removes nothing.
    const auto answer = QMessageBox::question(
        this, tr("Schlagwort entfernen"),
        tr("#%1 von %n Notizen entfernen? Im Text bleibt das Wort ohne „#“ stehen.", nullptr, count).arg(tag),
        QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Cancel);
    if (answer != QMessageBox::Yes)
        return;
    changes_->removeTag(tag);
}

void NotesTagList::setColorAt(int row, int color)
{
    const QString tag = model_->tagAt(row);
    if (tag.isEmpty() || !colors_)
        return;
    // 0 to 7 choose a colour; any other number, such as the menu's -1, takes the colour away.
    colors_->setColor(tag, color >= 0 && color < kTagColorCount ? std::optional(TagColor(color)) : std::nullopt);
}

} // namespace kestrova
