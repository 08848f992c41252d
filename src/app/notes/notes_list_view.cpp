/*
 * Turns mouse, key and tooltip events over a column of cards into signals that name a model row;
 * the entries themselves are changed by whoever is connected. Pointer events go through hitAt(),
 * which asks the delegate what part of a card lies under a point, and the handlers branch on that
 * answer. Rectangles come from the delegate too, worked out from the row's visualRect(), so they
 * hold only for the current scroll position. The hovered and the pressed part are kept both here
 * and in the delegate, and the two copies have to change together.
 */
#include "app/notes/notes_list_view.h"

#include "app/widgets/app_theme.h"
#include "app/notes/note_card.h"
#include "app/notes/notes_list_accessible.h"

#include <QAccessible>

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolTip>

namespace kestrova {

NotesListView::NotesListView(QWidget* parent)
    : CardColumnView(parent)
    , delegate_(cardDelegate())
{
    // The initialiser of a function's static runs once per process, so further views do not
    // install the factory again.
    static const bool accessible = [] {
        QAccessible::installFactory(notesListAccessibleFactory);
        return true;
    }();
    Q_UNUSED(accessible);
    setObjectName(QStringLiteral("notesList"));
    setAccessibleName(tr("Notizen"));
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Keeps the base class from opening editors on its own; editCard() is the way in.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Without tracking, Qt sends move events only while a button is held, and the hover would not
    // follow the pointer.
    setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    // The cards' text in the theme's body size.
    QFont body = font();
    body.setPixelSize(AppTheme::kBodyTextPixelSize);
    setFont(body);
}

NotesListView::~NotesListView() = default;

int NotesListView::cardCount() const
{
    return model() ? model()->rowCount() : 0;
}

void NotesListView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    // Scrolls twice because heights can change on the way: the first scroll brings the rows around
    // the target into view, settling them may shift the target, and the second scroll corrects for
    // that.
    measureRow(index);
    CardColumnView::scrollTo(index, hint);
    settleVisibleRows();
    CardColumnView::scrollTo(index, hint);
}

void NotesListView::scrollToCard(int row)
{
    if (!model() || row < 0 || row >= cardCount())
        return;
    scrollTo(model()->index(row, 0));
}

QRect NotesListView::cardRect(int row)
{
    if (!model() || row < 0 || row >= cardCount())
        return {};
    // The scroll comes first, since the rectangle is in viewport coordinates and any later scroll
    // makes it stale.
    scrollToCard(row);
    return cardRectAt(model()->index(row, 0));
}

QRect NotesListView::buttonRect(int row, Button button)
{
    if (!model() || row < 0 || row >= cardCount())
        return {};
    scrollToCard(row);
    return buttonRectAt(model()->index(row, 0), button);
}

QPoint NotesListView::linkPoint(int row, int link)
{
    if (!model() || row < 0 || row >= cardCount())
        return {};
    scrollToCard(row);
    const QModelIndex index = model()->index(row, 0);
    return delegate_->linkPoint(visualRect(index), index, link);
}

const NoteCard* NotesListView::card(int row)
{
    if (!model() || row < 0 || row >= cardCount())
        return nullptr;
    return delegate_->card(model()->index(row, 0));
}

NotesListView::Hit NotesListView::hitAt(const QPoint& pos, QModelIndex* indexOut) const
{
    const QModelIndex index = indexAt(pos);
    // Written even when no card is there, so a caller gets an invalid index instead of keeping an
    // old one.
    if (indexOut)
        *indexOut = index;
    if (!index.isValid())
        return {};
    return delegate_->hitTest(visualRect(index), index, pos);
}

void NotesListView::setHover(const QModelIndex& index, const Hit& hit)
{
    // Moves within the same part of the same card end here and cost no repaint.
    if (QModelIndex(hoverIndex_) == index && hover_ == hit)
        return;
    // The card left behind is repainted too, before its index is overwritten. The index is
    // persistent, so it turns invalid if the row was removed meanwhile.
    if (hoverIndex_.isValid())
        update(hoverIndex_);
    hoverIndex_ = index;
    hover_ = hit;
    delegate_->setHover(index, hit);
    const bool active = hit.kind == Hit::Kind::Link || hit.kind == Hit::Kind::Button || hit.kind == Hit::Kind::Chip;
    viewport()->setCursor(active ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (index.isValid())
        update(index);
}

void NotesListView::mouseMoveEvent(QMouseEvent* event)
{
    QModelIndex index;
    const Hit hit = hitAt(event->position().toPoint(), &index);
    setHover(index, hit);
    if (event->buttons() == Qt::NoButton)
        return;
    CardColumnView::mouseMoveEvent(event);
}

void NotesListView::mousePressEvent(QMouseEvent* event)
{
    // Other buttons never reach the base class, so a right click does not make the card the
    // current one.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    QModelIndex index;
    pressed_ = hitAt(event->position().toPoint(), &index);
    // Kept as a persistent index so that it follows its row. If row 3 is pressed and a row is
    // inserted above it, this becomes 4, and a release over the new row 3 does not count as a
    // click.
    pressedIndex_ = index;
    delegate_->setPressed(index, pressed_);
    CardColumnView::mousePressEvent(event);   // the card becomes the current one
    if (index.isValid())
        update(index);
}

void NotesListView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // The press is copied out and cleared before anything else, so no early return leaves it
    // behind and slots run with no press pending.
    const QModelIndex pressedIndex = pressedIndex_;
    const Hit pressed = pressed_;
    pressedIndex_ = QModelIndex();
    pressed_ = {};
    delegate_->setPressed({}, {});
    CardColumnView::mouseReleaseEvent(event);
    if (pressedIndex.isValid())
        update(pressedIndex);
    QModelIndex index;
    const Hit hit = hitAt(event->position().toPoint(), &index);
    // A click needs press and release on the same part of the same card; dragging off a button
    // before letting go cancels it.
    if (!index.isValid() || index != pressedIndex || !(hit == pressed))
        return;
    const NoteCard* c = delegate_->card(index);
    if (!c || !c->entryId())
        return;   // a card without an id is inert
    if (hit.kind == Hit::Kind::Link) {
        Q_EMIT linkTapped(QPersistentModelIndex(index), hit.index);
        return;
    }
    if (hit.kind == Hit::Kind::Button)
        activateButton(index, Button(hit.index));
    // The row may be gone after activateButton(), but these tests read only the local hit, which a
    // button does not match.
    if (hit.kind == Hit::Kind::Chip)
        if (const QString tag = delegate_->chipTag(visualRect(index), index, hit.index); !tag.isEmpty())
            Q_EMIT tagClicked(tag);
    if (hit.kind == Hit::Kind::TakeQuote)
        Q_EMIT takeQuoteRequested(QPersistentModelIndex(index));
}

void NotesListView::setQuoteChanges(QuoteChanges* changes)
{
    // The delegate gets the new source before the relayout below, which also runs for null, as the
    // strips then go away.
    delegate_->setQuoteChanges(changes);
    if (changes) {
        // Cards grow or shrink by the strip that tells of a change.
        connect(changes, &QuoteChanges::changed, this, [this]() {
            relayoutKeepingPlace();
            viewport()->update();
        });
    }
    relayoutKeepingPlace();
}

void NotesListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // On the card's text: its editor. Links and buttons act on each click.
    QModelIndex index;
    const Hit hit = hitAt(event->position().toPoint(), &index);
    // editCard() stands last because it acts: it moves the current card and scrolls. When it
    // returns false, the base class takes the event.
    if (event->button() == Qt::LeftButton && hit.kind == Hit::Kind::Card && editCard(index)) {
        event->accept();
        return;
    }
    CardColumnView::mouseDoubleClickEvent(event);
}

void NotesListView::rowsAboutToBeRemoved(const QModelIndex& parent, int first, int last)
{
    // Before the base class moves the current card to the next one.
    const QModelIndex current = currentIndex();
    // With row 4 current, removing row 4 alone gives 4; removing rows 4 to 5, or row 4 while row 2
    // is current, gives -1. Each removal overwrites the value.
    leavingCurrentRow_ = !parent.isValid() && first == last && current.isValid() && current.row() == first ? first : -1;
    CardColumnView::rowsAboutToBeRemoved(parent, first, last);
}

bool NotesListView::editCard(const QModelIndex& index)
{
    // An index of another model, such as the one behind a filter, is refused, since its row
    // numbers may mean other cards.
    if (!index.isValid() || index.model() != model())
        return false;
    const NoteCard* c = delegate_->card(index);
    if (!c || !c->entryId())
        return false;   // a card without an id is inert
    setCurrentIndex(index);
    scrollTo(index);
    // AllEditTriggers forces the editor open although the view's own triggers are off. The result
    // is false if the item is not editable or already has an editor.
    return edit(index, QAbstractItemView::AllEditTriggers, nullptr);
}

QRect NotesListView::cardRectAt(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != model())
        return {};
    return delegate_->cardRect(visualRect(index), index);
}

QRect NotesListView::buttonRectAt(const QModelIndex& index, Button button) const
{
    if (!index.isValid() || index.model() != model())
        return {};
    return delegate_->buttonRect(visualRect(index), index, button);
}

void NotesListView::activateButton(const QModelIndex& index, Button button)
{
    if (!index.isValid() || index.model() != model())
        return;
    const NoteCard* c = delegate_->card(index);
    if (!c || !c->entryId())
        return;   // a card without an id is inert
    const QPersistentModelIndex target = index;   // the reaction may change the list
    switch (button) {
    case Button::Remove:
        Q_EMIT removeRequested(target);
        break;
    case Button::Publish:
        Q_EMIT publishRequested(target, QStringLiteral("publish"));
        break;
    case Button::Unpublish:
        Q_EMIT publishRequested(target, QStringLiteral("draft"));
        break;
    case Button::Compose:
        // Callers other than a click can name this button while the cards do not show it.
        if (delegate_->composeVisible())
            Q_EMIT composeRequested(target);
        break;
    }
}

void NotesListView::keyPressEvent(QKeyEvent* event)
{
    const QModelIndex current = currentIndex();
    const NoteCard* c = current.isValid() ? delegate_->card(current) : nullptr;
    // Covers both no current card and a card without an id, so c may be dereferenced wherever this
    // is true.
    const bool active = c && c->entryId();
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter on the keypad carries KeypadModifier and still counts as plain; Ctrl+Return goes
        // on to the base class.
        if (event->modifiers() & ~Qt::KeypadModifier)
            break;
        event->accept();
        if (active && !c->links().empty())
            Q_EMIT linkTapped(current, 0);
        return;
    case Qt::Key_Delete:
        if (event->modifiers() != Qt::NoModifier)
            break;
        // Accepted even for an inert card, so the key ends here instead of travelling on to a
        // parent widget.
        event->accept();
        if (active)
            Q_EMIT removeRequested(current);
        return;
    case Qt::Key_F2:
        if (event->modifiers() != Qt::NoModifier)
            break;
        event->accept();
        if (active)
            editCard(current);
        return;
    case Qt::Key_P:
        // While the button is hidden, Ctrl+P is left to the base class.
        if (event->modifiers() != Qt::ControlModifier || !delegate_->composeVisible())
            break;
        event->accept();
        if (active)
            Q_EMIT composeRequested(current);
        return;
    case Qt::Key_Menu:
        event->accept();
        if (active && !c->links().empty()) {
            // The menu opens at the link's position on screen, so the card has to be in view
            // before the point is taken.
            scrollTo(current);
            const QPoint at = delegate_->linkPoint(visualRect(current), current, 0);
            Q_EMIT linkMenuRequested(current, viewport()->mapToGlobal(at));
        }
        return;
    default:
        break;
    }
    CardColumnView::keyPressEvent(event);
}

void NotesListView::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    if (event->reason() != QContextMenuEvent::Mouse) {
        // The keyboard's menu key: the current card's menu (once, from the
        // key press).
        return;
    }
    // With the pointer: the menu of the card under it (not on its buttons).
    QModelIndex index;
    const Hit hit = hitAt(event->pos(), &index);
    if (hit.kind != Hit::Kind::Link && hit.kind != Hit::Kind::Card)
        return;
    const NoteCard* c = delegate_->card(index);
    if (!c || !c->entryId())
        return;
    Q_EMIT linkMenuRequested(index, event->globalPos());
}

bool NotesListView::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ToolTip: {
        auto* help = static_cast<QHelpEvent*>(event);
        QModelIndex index;
        const Hit hit = hitAt(help->pos(), &index);
        QString tip;
        if (hit.kind == Hit::Kind::Button) {
            tip = buttonText(Button(hit.index));
        } else if (hit.kind == Hit::Kind::Link) {
            const HtmlElement& link = delegate_->card(index)->links()[std::size_t(hit.index)];
            // The link's text stands in only when the attribute is absent; an empty one gives an
            // empty tip, which hides the tooltip.
            tip = link.attribute(u"href").value_or(link.textContent().trimmed());
        }
        if (tip.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), tip, viewport());
        }
        // Handled in both cases, so the base class does not show a tip of its own.
        return true;
    }
    case QEvent::Leave:
        // No move event follows once the pointer is outside, so the highlight would otherwise stay
        // on the last card.
        setHover({}, {});
        break;
    default:
        break;
    }
    return CardColumnView::viewportEvent(event);
}

void NotesListView::updateGeometries()
{
    // The base class goes first because it may set a step of its own. With a line spacing of 18
    // pixels the step becomes 36, and a notch moves 108 pixels.
    CardColumnView::updateGeometries();
    // A wheel notch (three steps) moves about six lines, whatever the cards'
    // heights.
    verticalScrollBar()->setSingleStep(2 * fontMetrics().lineSpacing());
}

} // namespace kestrova
