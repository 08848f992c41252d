/*
 * Builds the page that shows the notes as cards with search and tags, and keeps it in step with
 * the notes store. Changes in the store pass through the tag index and the search to the list
 * model and its filter, which the card view displays. Text in the search field drives the search,
 * and a clicked tag takes the same way by being written into that field. Two stacked pages
 * alternate: the list when there are notes and no load error, otherwise a centred text with the
 * reason.
 */
#include "app/notes/notes_tab.h"
#include "app/widgets/app_theme.h"

#include "app/notes/note_card.h"
#include "app/notes/note_card_actions.h"
#include "app/notes/notes_list_model.h"
#include "app/notes/notes_list_view.h"
#include "app/notes/notes_session.h"
#include "app/notes/notes_sync_session.h"
#include "app/notes/notes_tag_list.h"
#include "app/notes/tag_colors.h"
#include "core/notes/tag_index.h"
#include "app/publish/publisher.h"
#include "core/notes/note_search.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QShortcut>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrova {

NotesTab::NotesTab(NotesSession* notes, Publisher* publisher, NotesSyncSession* sync, QWidget* parent)
    : QWidget(parent)
    , notes_(notes)
    , publisher_(publisher)
{
    setObjectName(QStringLiteral("notesTab"));

    // The tag index, then the search, must see a change before the models do.
    source_ = notes_->store();
    tagIndex_ = new TagIndex(source_, this);
    search_ = new NoteSearch(source_, this);
    search_->setTagIndex(tagIndex_);
    model_ = new NotesListModel(source_, this);
    shown_ = new NotesFilterModel(model_, search_, this);

    // The pages above, the sync's status line below.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    stack_ = new QStackedLayout();
    stack_->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(stack_, 1);
    // Made without a parent, like the pages and fields below: adding a widget to a layout of this
    // tab gives it its parent, and with that its owner.
    syncStatus_ = new QLabel();
    syncStatus_->setObjectName(QStringLiteral("notesSyncStatus"));
    syncStatus_->setContentsMargins(NoteCardDelegate::kOuterMargin, 2, NoteCardDelegate::kOuterMargin, 4);
    syncStatus_->setTextFormat(Qt::PlainText);
    syncStatus_->setWordWrap(true);
    outer->addWidget(syncStatus_);
    auto showSync = [this](const QString& status) {
        syncStatus_->setText(status);
        syncStatus_->setVisible(!status.isEmpty());
    };
    // statusChanged reports changes only, so the status already reached is shown by hand once.
    // Without a sync the empty text hides the line.
    showSync(sync ? sync->status() : QString());
    if (sync)
        connect(sync, &NotesSyncSession::statusChanged, this, showSync);

    emptyPage_ = new QWidget();
    auto* emptyLayout = new QVBoxLayout(emptyPage_);
    const int margin = NoteCardDelegate::kOuterMargin;
    emptyLayout->setContentsMargins(margin, margin, margin, margin);
    empty_ = new QLabel(tr("Liste der Notizen ist leer."));
    empty_->setObjectName(QStringLiteral("notesEmpty"));
    empty_->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(empty_);
    retryPassphrase_ = new QPushButton(tr("Passphrase erneut eingeben"));
    retryPassphrase_->setObjectName(QStringLiteral("retryPassphrase"));
    retryPassphrase_->hide();
    // A reload goes through NotesSession::loadNotes again, which asks for the passphrase when the
    // one the store carries does not fit.
    connect(retryPassphrase_, &QPushButton::clicked, notes_, &NotesSession::reloadFile);
    emptyLayout->addWidget(retryPassphrase_, 0, Qt::AlignHCenter);
    stack_->addWidget(emptyPage_);

    listPage_ = new QWidget();
    auto* listLayout = new QVBoxLayout(listPage_);
    listLayout->setContentsMargins(0, margin, 0, 0);
    listLayout->setSpacing(4);
    searchField_ = new QLineEdit();
    searchField_->setObjectName(QStringLiteral("notesSearch"));
    searchField_->setPlaceholderText(tr("Notizen durchsuchen …"));
    searchField_->setAccessibleName(tr("Notizen durchsuchen"));
    searchField_->setClearButtonEnabled(true);
    // Sends the field's key presses through eventFilter first, which gives Escape and Down their
    // meaning there.
    searchField_->installEventFilter(this);
    count_ = new QLabel();
    count_->setObjectName(QStringLiteral("notesCount"));
    count_->hide();
    // The search row in the cards' body size.
    QFont body = searchField_->font();
    body.setPixelSize(AppTheme::kBodyTextPixelSize);
    searchField_->setFont(body);
    count_->setFont(body);
    auto* searchRow = new QVBoxLayout();
    searchRow->setContentsMargins(margin, 0, margin, 0);
    searchRow->setSpacing(4);
    searchRow->addWidget(searchField_);
    searchRow->addWidget(count_);
    listLayout->addLayout(searchRow);
    list_ = new NotesListView();
    list_->setStyleSheet(QStringLiteral("QAbstractScrollArea { background: transparent; }"));
    list_->setModel(shown_);
    list_->cardDelegate()->setRows(shown_, shown_);
    list_->cardDelegate()->setTagColors(notes_->tagColors());
    // The cards, and the tag list beside them.
    auto* cardsAndTags = new QHBoxLayout();
    cardsAndTags->setContentsMargins(0, 0, margin, 0);
    cardsAndTags->setSpacing(0);
    cardsAndTags->addWidget(list_, 1);
    tagList_ = new NotesTagList(tagIndex_, notes_->changes(), notes_->tagColors());
    tagList_->setFixedWidth(190);
    cardsAndTags->addWidget(tagList_);
    listLayout->addLayout(cardsAndTags, 1);
    connect(tagList_, &NotesTagList::tagActivated, this, &NotesTab::narrowToTag);
    connect(list_, &NotesListView::tagClicked, this, &NotesTab::narrowToTag);
    // New tag colours change no row of the model, so the view has to be told to repaint; the cards
    // are drawn on the viewport, not on the list widget itself.
    connect(notes_->tagColors(), &TagColors::changed, list_->viewport(), qOverload<>(&QWidget::update));
    stack_->addWidget(listPage_);

    auto* find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, [this]() {
        searchField_->setFocus(Qt::ShortcutFocusReason);
        searchField_->selectAll();
    });

    connect(searchField_, &QLineEdit::textChanged, this, &NotesTab::searchChanged);
    // The count depends on the search result and on the rows shown, and each can change without
    // the other, so both sides trigger it.
    connect(search_, &NoteSearch::resultsChanged, this, &NotesTab::updateCount);
    connect(shown_, &QAbstractItemModel::modelReset, this, &NotesTab::updateCount);
    connect(shown_, &QAbstractItemModel::layoutChanged, this, &NotesTab::updateCount);
    connect(shown_, &QAbstractItemModel::rowsInserted, this, &NotesTab::updateCount);
    connect(shown_, &QAbstractItemModel::rowsRemoved, this, &NotesTab::updateCount);
    connect(source_, &NoteEntrySource::entriesInserted, this, &NotesTab::entriesChanged);
    connect(source_, &NoteEntrySource::entriesRemoved, this, &NotesTab::entriesChanged);
    connect(source_, &NoteEntrySource::entriesReset, this, &NotesTab::entriesChanged);

    // A failed load may leave the entries untouched and so send no signal from the source; the
    // page must switch on the error text as well.
    connect(notes_, &NotesSession::fileLoadErrorChanged, this, &NotesTab::entriesChanged);
    empty_->setWordWrap(true);
    empty_->setTextFormat(Qt::PlainText);

    // Made after the list and both models, as it is given their pointers.
    actions_ = new NoteCardActions(notes_, publisher_, list_, shown_, model_, this);

    // Sets the first page, button and count from the present state, since no signal has arrived
    // yet.
    entriesChanged();
}

NotesTab::~NotesTab() = default;

// Works everything out afresh from the session and the source, so it may be called at any time and
// as often as needed.
void NotesTab::entriesChanged()
{
    // A file that could not be read shows why, not the cards of the one before.
    const QString error = notes_->fileLoadError();
    empty_->setText(error.isEmpty() ? tr("Liste der Notizen ist leer.") : error);
    // The button needs both an error and a file that wants its passphrase; for other failures the
    // text stands alone.
    retryPassphrase_->setVisible(!error.isEmpty() && notes_->currentFileWantsPassphrase());
    // Entries alone are not enough: with a load error the source may still hold those of an
    // earlier file, and the error page is shown instead.
    const bool any = !source_->entries().empty() && error.isEmpty();
    stack_->setCurrentWidget(any ? listPage_ : emptyPage_);
    updateCount();
}

// The total counts all entries, the first number the rows that pass the filter. With 20 notes and
// 3 matches the line reads "3 von 20 Notizen"; while the search is still pending, "…" stands in
// place of the 3.
void NotesTab::updateCount()
{
    count_->setVisible(search_->isActive());
    if (!search_->isActive())
        return;
    const int total = int(source_->entries().size());
    const QString shown = search_->isPending() ? QStringLiteral("…") : QString::number(shown_->rowCount());
    // tr fills in %n with the total and leaves %1 for arg, which takes text so that "…" fits there
    // too.
    count_->setText(tr("%1 von %n Notizen", nullptr, total).arg(shown));
}

void NotesTab::narrowToTag(const QString& tag)
{
    if (tag.isEmpty())
        return;
    // Replaces whatever was typed. Setting the text fires textChanged, so searchChanged does the
    // rest: the tag "garten" gives the query "tag:garten".
    searchField_->setText(QStringLiteral("tag:") + tag);
}

void NotesTab::searchChanged(const QString& text)
{
    search_->setQuery(text);
    // Read after setQuery, so that the words belong to the new query. The repaint that follows is
    // needed because cards that stay in the list may still carry the old highlight.
    list_->cardDelegate()->setHighlight(search_->words());
    list_->viewport()->update();
    updateCount();
}

bool NotesTab::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == searchField_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Escape is used up only while there is text to clear; in an empty field it is passed on,
        // so that a parent can still react to it.
        if (key->key() == Qt::Key_Escape && !searchField_->text().isEmpty()) {
            searchField_->clear();
            return true;
        }
        // Down moves from the field into the cards if any are shown. A card that is already
        // current stays so; otherwise the first one is chosen, so the arrow keys have a place to
        // start from.
        if (key->key() == Qt::Key_Down && shown_->rowCount() > 0) {
            list_->setFocus(Qt::TabFocusReason);
            if (!list_->currentIndex().isValid())
                list_->setCurrentIndex(shown_->index(0, 0));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QMenu* NotesTab::contextMenu() const
{
    return actions_->contextMenu();
}

// Gives positions in the source, not rows of the filtered model. It asks the search directly: with
// five entries of which the second and fourth match, the result is 1 and 3, and without an active
// search it is 0 to 4.
std::vector<int> NotesTab::shownRows() const
{
    std::vector<int> rows;
    const int count = int(source_->entries().size());
    for (int row = 0; row < count; ++row) {
        if (!search_->isActive() || search_->matches(row))
            rows.push_back(row);
    }
    return rows;
}

} // namespace kestrova
