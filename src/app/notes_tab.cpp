/*
 * Keeps one parsed element per note entry, at the same index as in the store, and shows them as
 * cards, or a centred text when there are none. The store's signals change elements_, and rebuild
 * then hands the list to the view and picks the page. Clicks go the other way, from the view's
 * signals into the state. A removal only names an index to the state; elements_ itself changes
 * when the store reports back.
 */
#include "app/notes_tab.h"

#include "app/my_home_page_state.h"
#include "app/notes_list_view.h"

#include <QAction>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrova {

NotesTab::NotesTab(MyHomePageState* state, QWidget* parent)
    : QWidget(parent)
    , state_(state)
{
    setObjectName(QStringLiteral("notesTab"));
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);

    // Both pages are made without a parent; adding them to the stacked layout makes the tab their
    // owner.
    emptyPage_ = new QWidget();
    auto* emptyLayout = new QVBoxLayout(emptyPage_);
    emptyLayout->setContentsMargins(NotesListView::kOuterMargin, NotesListView::kOuterMargin,
                                    NotesListView::kOuterMargin, NotesListView::kOuterMargin);
    empty_ = new QLabel(QStringLiteral("Liste der Notizen ist leer."));
    empty_->setObjectName(QStringLiteral("notesEmpty"));
    empty_->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(empty_);
    stack_->addWidget(emptyPage_);

    list_ = new NotesListView();
    list_->setStyleSheet(QStringLiteral("QAbstractScrollArea { background: transparent; }"));
    stack_->addWidget(list_);

    connect(list_, &NotesListView::linkTapped, this, &NotesTab::tapLink);
    connect(list_, &NotesListView::linkMenuRequested, this, &NotesTab::showDeleteContextMenu);
    connect(list_, &NotesListView::removeClicked, this,
            [this](const HtmlElement& entry) { removeEntry(entry); });
    connect(list_, &NotesListView::publishClicked, this,
            [this](const QString& id, const QString& status) { state_->sendePost(id, status); });
    connect(state_, &MyHomePageState::stateUpdated, this, &NotesTab::rebuild);
    // Fills elements_ but does not show it, so the first rebuild has to follow.
    bindEntries();
    rebuild();
}

void NotesTab::bindEntries()
{
    NotesStore* store = state_->notesStore();
    auto parseAll = [this, store]() {
        elements_.clear();
        elements_.reserve(store->entries().size());
        for (const NoteEntry& e : store->entries())
            elements_.push_back(entryElementOf(e));
    };
    parseAll();
    connect(store, &NoteEntrySource::entriesReset, this, [this, parseAll]() {
        parseAll();
        rebuild();
    });
    // The store must already hold the new entries here, since they are read by index. With first 2
    // and count 3, entries 2 to 4 are parsed and the old element 2 moves to 5.
    connect(store, &NoteEntrySource::entriesInserted, this, [this, store](int first, int count) {
        NoteElements fresh;
        for (int i = first; i < first + count; ++i)
            fresh.push_back(entryElementOf(store->entries()[std::size_t(i)]));
        elements_.insert(elements_.begin() + first, fresh.begin(), fresh.end());
        rebuild();
    });
    connect(store, &NoteEntrySource::entriesRemoved, this, [this](int first, int count) {
        elements_.erase(elements_.begin() + first, elements_.begin() + first + count);
        rebuild();
    });
}

void NotesTab::removeEntry(const HtmlElement& entry)
{
    const auto it = std::find(elements_.begin(), elements_.end(), entry);
    // The index is only right while elements_ and the store run in step. An entry that has gone in
    // the meantime, say while its menu was open, is not found and nothing happens.
    if (it != elements_.end())
        state_->removeEntryAt(int(it - elements_.begin()));
}

void NotesTab::rebuild()
{
    list_->setEntries(&elements_);
    stack_->setCurrentWidget(elements_.empty() ? emptyPage_ : static_cast<QWidget*>(list_));
}

QMenu* NotesTab::contextMenu() const
{
    return menu_;
}

void NotesTab::tapLink(const HtmlElement& link)
{
    QMap<QString, QString> attributes;
    // A name that occurs twice keeps its last value.
    for (const HtmlAttribute& a : link.attributes())
        attributes.insert(a.name, a.value);
    state_->handleLinkTap(link.attribute(u"href"), attributes, link);
}

void NotesTab::showDeleteContextMenu(const HtmlElement& entry, const QPoint& globalPos)
{
    if (menu_)
        menu_->close();
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("notesDeleteMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* remove = menu->addAction(QStringLiteral("Löschen"));
    remove->setData(QStringLiteral("delete"));
    // The entry is captured by value, because popup returns at once and the choice comes later.
    connect(remove, &QAction::triggered, this, [this, entry]() {
        // After the menu has closed.
        QTimer::singleShot(0, this, [this, entry]() { removeEntry(entry); });
    });
    menu_ = menu;
    menu->popup(globalPos);
}

} // namespace kestrova
