/*
 * Builds the accessibility tree of the painted list by hand, in three levels: the list makes an
 * interface for a row when it is first asked for, and a card does the same for its buttons. Each
 * is registered with QAccessible and kept by its id, through which its parent deletes it.
 * Rectangles, texts and states are read from the view, the delegate and the model at each call, so
 * scrolling needs no update here. Cards are stored by row number, so a watcher on the model drops
 * them all when rows change; the list's childCount and child attach it.
 */
#include "app/notes/notes_list_accessible.h"

#include "app/notes/note_card_quote_strip.h"
#include "app/notes/notes_list_view.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QHash>
#include <QItemSelectionModel>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QWindow>

#include <array>

namespace kestrova {

namespace {

using Button = NoteCardDelegate::Button;
// Sizes each card's array of ids. The delegate's buttonCount() must not exceed it, since child()
// checks its index against buttonCount() alone.
constexpr int kButtons = 4;   // at most

class NotesListAccessible;

// Only the corner is mapped, the size carries over. An invalid rectangle stays empty instead of
// turning into a place on the screen.
QRect toScreen(const NotesListView* view, const QRect& viewportRect)
{
    if (!viewportRect.isValid())
        return {};
    return QRect(view->viewport()->mapToGlobal(viewportRect.topLeft()), viewportRect.size());
}

// One painted button of a card.
class CardButtonAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    CardButtonAccessible(NotesListView* view, const QPersistentModelIndex& index, Button button,
                         QAccessibleInterface* card)
        : view_(view)
        , index_(index)
        , button_(button)
        , card_(card)
    {
    }

    // The view pointer clears itself when the view is destroyed and the index when its row is
    // removed; either one ends the interface's validity, and the methods that use the index check
    // this first.
    bool isValid() const override { return view_ && index_.isValid(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return card_; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return NoteCardDelegate::buttonText(button_);
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!isValid())
            return {};
        return toScreen(view_, view_->buttonRectAt(index_, button_));
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        const QRect r = view_->buttonRectAt(index_, button_);
        // Both rectangles are in viewport coordinates. A null rectangle intersects nothing, so a
        // button without a place counts as offscreen too.
        if (!view_->viewport()->rect().intersects(r)) {
            s.offscreen = true;
            s.invisible = true;
        }
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The result is a bare void pointer and the action interface is the second base, at
        // another address than the first, so the cast to that base has to happen here.
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    QString localizedActionDescription(const QString& name) const override
    {
        if (name == pressAction())
            return NoteCardDelegate::buttonText(button_);
        return QAccessibleActionInterface::localizedActionDescription(name);
    }
    void doAction(const QString& name) override
    {
        if (name != pressAction() || !isValid())
            return;
        // The reaction may remove the row, and with it this interface: no
        // member is read after the call.
        NotesListView* view = view_;
        const QModelIndex index = index_;
        view->activateButton(index, button_);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<NotesListView> view_;
    QPersistentModelIndex index_;
    Button button_;
    // Not owned. The card deletes its buttons in its destructor, so it outlives them.
    QAccessibleInterface* card_;
};

// One row: the card.
class CardAccessible : public QAccessibleInterface {
public:
    CardAccessible(NotesListView* view, const QPersistentModelIndex& index, QAccessibleInterface* list)
        : view_(view)
        , index_(index)
        , list_(list)
    {
    }
    ~CardAccessible() override
    {
        // An id of 0 means the button was never asked for. Deleting by id also takes the interface
        // out of QAccessible's registry.
        for (QAccessible::Id id : buttons_) {
            if (id)
                QAccessible::deleteAccessibleInterface(id);
        }
    }

    bool isValid() const override { return view_ && index_.isValid(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return list_; }
    int childCount() const override { return isValid() ? buttonCount() : 0; }
    int buttonCount() const { return view_ ? view_->cardDelegate()->buttonCount() : 0; }
    QAccessibleInterface* child(int index) const override
    {
        if (!isValid() || index < 0 || index >= buttonCount())
            return nullptr;
        // Made on the first request and found by its id afterwards. Registering hands the
        // interface to QAccessible, which is why the id is stored and not the pointer.
        QAccessible::Id& id = buttons_[std::size_t(index)];
        if (!id) {
            auto* button = new CardButtonAccessible(view_, index_, Button(index),
                                                    const_cast<CardAccessible*>(this));
            id = QAccessible::registerAccessibleInterface(button);
        }
        return QAccessible::accessibleInterface(id);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // Looks only through buttons already made and creates none: an interface that child()
        // never handed out cannot be one of this card's.
        for (int b = 0; b < kButtons; ++b) {
            if (buttons_[std::size_t(b)] && QAccessible::accessibleInterface(buttons_[std::size_t(b)]) == child)
                return b;
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // The point is in screen coordinates, as is each button's rect(). Buttons not yet made are
        // made on the way by child().
        for (int b = 0; b < buttonCount(); ++b) {
            QAccessibleInterface* button = child(b);
            if (button && button->rect().contains(x, y))
                return button;
        }
        return nullptr;
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        switch (t) {
        case QAccessible::Name:
            return index_.data(Qt::AccessibleTextRole).toString();
        case QAccessible::Description: {
            QString description = index_.data(Qt::AccessibleDescriptionRole).toString();
            // A quote the page shown holds in other words (the card's strip).
            if (const auto* changes = view_->cardDelegate()->quoteChangesOf(index_)) {
                // Tells of the first change only, as the painted strip does. front() requires that
                // a non-null result holds at least one change.
                const QString change = NoteCardQuoteStrip::title() + QStringLiteral(": ") // untranslated: punctuation
                    + NoteCardQuoteStrip::pageWordingText(changes->front().page.exact.simplified());
                description = description.isEmpty() ? change : description + QStringLiteral(". ") + change; // untranslated: punctuation
            }
            return description;
        }
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!isValid())
            return {};
        return toScreen(view_, view_->cardRectAt(index_));
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.focusable = true;
        s.selectable = true;
        // The current row counts as focused only while the view itself has the focus, the same
        // condition as in the list's focusChild().
        if (view_->hasFocus() && view_->currentIndex() == QModelIndex(index_))
            s.focused = true;
        if (view_->selectionModel() && view_->selectionModel()->isSelected(index_))
            s.selected = true;
        if (!view_->viewport()->rect().intersects(view_->cardRectAt(index_))) {
            s.offscreen = true;
            s.invisible = true;
        }
        return s;
    }

private:
    QPointer<NotesListView> view_;
    QPersistentModelIndex index_;
    QAccessibleInterface* list_;
    mutable std::array<QAccessible::Id, kButtons> buttons_{};
};

// Drops the row interfaces when the rows change.
class RowWatcher : public QObject {
public:
    explicit RowWatcher(NotesListAccessible* list)
        : list_(list)
    {
    }
    void watch(QAbstractItemModel* model);

private:
    // The list holds this watcher as a member, so the pointer is good for as long as the watcher
    // lives.
    NotesListAccessible* list_;
    QPointer<QAbstractItemModel> model_;
};

// The list: its rows are its children (the scroll bars stay with the view's
// own widgets and are not listed).
class NotesListAccessible : public QAccessibleWidget {
public:
    explicit NotesListAccessible(NotesListView* view)
        : QAccessibleWidget(view, QAccessible::List)
        , watcher_(this)
    {
    }
    // The cards are held by QAccessible's registry and point back at this list, so they have to go
    // before it does.
    ~NotesListAccessible() override { dropRows(); }

    NotesListView* view() const { return static_cast<NotesListView*>(widget()); }

    void dropRows()
    {
        // The map is emptied before the deletes, so a lookup made meanwhile finds no id of a card
        // that is going away.
        const QHash<int, QAccessible::Id> rows = std::exchange(rows_, {});
        for (QAccessible::Id id : rows)
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override
    {
        watch();
        return view()->model() ? view()->model()->rowCount() : 0;
    }
    QAccessibleInterface* child(int index) const override
    {
        // Comes before the lookup: if the view has been given another model, this drops the cards
        // of the old one, which would otherwise be found under the same row numbers.
        watch();
        QAbstractItemModel* model = view()->model();
        if (!model || index < 0 || index >= model->rowCount())
            return nullptr;
        auto it = rows_.constFind(index);
        if (it == rows_.constEnd()) {
            auto* card = new CardAccessible(view(), model->index(index, 0), const_cast<NotesListAccessible*>(this));
            it = rows_.insert(index, QAccessible::registerAccessibleInterface(card));
        }
        return QAccessible::accessibleInterface(*it);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // Searches the cards made so far; the key is the row, which is also the child index.
        for (auto it = rows_.constBegin(); it != rows_.constEnd(); ++it) {
            if (QAccessible::accessibleInterface(*it) == child)
                return it.key();
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // indexAt works in viewport coordinates, so this is the reverse of toScreen().
        const QPoint pos = view()->viewport()->mapFromGlobal(QPoint(x, y));
        const QModelIndex index = view()->indexAt(pos);
        if (!index.isValid())
            return nullptr;
        QAccessibleInterface* card = child(index.row());
        if (!card)
            return nullptr;
        // The button is asked first because it lies inside the card and is the deeper hit. A point
        // that belongs to the row but lies outside the card's rectangle yields null.
        if (QAccessibleInterface* button = card->childAt(x, y))
            return button;
        return card->rect().contains(x, y) ? card : nullptr;
    }
    QAccessibleInterface* focusChild() const override
    {
        const QModelIndex current = view()->currentIndex();
        if (!view()->hasFocus() || !current.isValid())
            return nullptr;
        return child(current.row());
    }

private:
    // The accessibility queries are const, yet any of them may be the first to see a new model,
    // hence the cast.
    void watch() const { const_cast<RowWatcher&>(watcher_).watch(view()->model()); }

    RowWatcher watcher_;
    // Row numbers shift with the model: after an insert at row 0, the card stored under 3 would
    // belong to row 4. So the map is dropped whole and not patched.
    mutable QHash<int, QAccessible::Id> rows_;   // row -> interface
};

void RowWatcher::watch(QAbstractItemModel* model)
{
    // The usual case, as this runs on every childCount() and child() call.
    if (model == model_)
        return;
    if (model_)
        disconnect(model_, nullptr, this, nullptr);
    // Also needed without a signal: a change of model announces no row changes, but the stored
    // cards belong to the old one.
    list_->dropRows();
    model_ = model;
    if (!model)
        return;
    const auto drop = [this]() { list_->dropRows(); };
    connect(model, &QAbstractItemModel::rowsInserted, this, drop);
    connect(model, &QAbstractItemModel::rowsRemoved, this, drop);
    connect(model, &QAbstractItemModel::rowsMoved, this, drop);
    connect(model, &QAbstractItemModel::modelReset, this, drop);
    // Covers reordering and filtering as well; NotesFilterModel reports a new search answer this
    // way.
    connect(model, &QAbstractItemModel::layoutChanged, this, drop);
}

} // namespace

// Each call for a list view creates a new interface, which passes to QAccessible. Null lets it go
// on to other factories.
QAccessibleInterface* notesListAccessibleFactory(const QString&, QObject* object)
{
    if (auto* view = qobject_cast<NotesListView*>(object))
        return new NotesListAccessible(view);
    return nullptr;
}

} // namespace kestrova
