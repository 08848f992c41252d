/*
 * Turns the card heights reported by the delegate into one scrollable column, and answers from
 * them where a row lies, which row is at a point and what to paint. Model signals, resizes and
 * font changes either patch the kept offsets or lay the list out again; a hidden list is just
 * marked stale, and the geometry queries lay it out on demand. Painting first measures the rows on
 * screen exactly, which can change heights and the scroll position, and draws after that. A place
 * in the list minus the scroll bar's value is its place in the viewport.
 */
#include "app/notes/card_column_view.h"

#include <QPainter>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QShowEvent>
#include <QScrollBar>

#include <algorithm>

namespace kestrova {

namespace {

// The offsets do not contain this space above the first and below the last card, so every step
// between a place in the list and the offsets adds or subtracts it.
constexpr int kMargin = NoteCardDelegate::kOuterMargin;

} // namespace

CardColumnView::CardColumnView(QWidget* parent)
    : QAbstractItemView(parent)
    , delegate_(new NoteCardDelegate(this))
{
    setItemDelegate(delegate_);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Unchanged heights leave the kept offsets right, so a layout is paid for only after a change.
    connect(delegate_, &NoteCardDelegate::rowsMeasured, this, [this](bool changed) {
        if (changed)
            relayoutKeepingPlace();
    });
    // A card that grows or shrinks (its editor opens or closes).
    connect(delegate_, &QAbstractItemDelegate::sizeHintChanged, this, [this](const QModelIndex& index) {
        if (index.isValid() && index.model() == model() && index.row() < offsets_.count())
            refreshHeights(index.row(), 1);
    });
}

void CardColumnView::setModel(QAbstractItemModel* model)
{
    // The old model may live on after the swap; its signals would then edit offsets that belong to
    // the new model's rows.
    disconnect(removed_);
    disconnect(layoutChanged_);
    QAbstractItemView::setModel(model);
    if (model) {
        // This signal comes once the model has dropped the rows, so the offsets and rowCount()
        // agree again after the handler.
        removed_ = connect(model, &QAbstractItemModel::rowsRemoved, this,
                           [this](const QModelIndex& parent, int first, int last) {
                               if (stale_)
                                   return;
                               if (parent.isValid() || first > last || last >= offsets_.count())
                                   return relayout();
                               // Rows 2 to 4 are 4 - 2 + 1 = 3 offsets, taken out from row 2 on;
                               // the kept heights of the others are not asked for again.
                               offsets_.remove(first, last - first + 1);
                               updateGeometries();
                               viewport()->update();
                           });
        // A new answer of the search is a list of other heights: the old
        // offset means nothing in it.
        layoutChanged_ = connect(model, &QAbstractItemModel::layoutChanged, this, [this]() {
            // The new offsets must stand before the scrolling, which reads them. For a hidden list
            // both steps only leave a flag that showEvent() acts on.
            relayout();
            synced_ = true;
            showCurrentOrTop();
        });
    }
    relayout();
    synced_ = true;
}

int CardColumnView::rowCount() const
{
    return model() ? model()->rowCount(rootIndex()) : 0;
}

void CardColumnView::relayout()
{
    // A hidden list is laid out when it shows, at the width it has then.
    if (!isVisible()) {
        // The flag also stops the patching of single rows: the full layout to come reads all
        // heights anyway.
        stale_ = true;
        return;
    }
    layOut();
}

void CardColumnView::showCurrentOrTop()
{
    if (!isVisible()) {
        showCurrentOnShow_ = true;
        return;
    }
    showCurrentOnShow_ = false;
    const QModelIndex current = currentIndex();
    if (current.isValid())
        scrollTo(current);
    else
        verticalScrollBar()->setValue(0);
}

void CardColumnView::layOutIfStale() const
{
    // Const queries such as visualRect() and indexAt() come through here, so the offsets have to
    // be filled from a const method.
    if (stale_)
        const_cast<CardColumnView*>(this)->layOut();
}

void CardColumnView::layOut()
{
    // Cleared first, so that a query arriving while the scroll bar is set below does not start
    // another layout.
    stale_ = false;
    // Taken before the scroll bar's range is set. If the bar then appears and narrows the viewport
    // from 400 to 385 pixels, resizeEvent() sees the difference and lays out again at 385.
    laidOutWidth_ = viewport()->width();
    delegate_->rowHeights(0, rowCount(), heights_);
    offsets_.assign(heights_);
    updateGeometries();
    viewport()->update();
}

void CardColumnView::refreshHeights(int first, int count)
{
    if (count <= 0 || stale_)
        return;
    // The scratch vector holds the answers for this range alone: its first element belongs to row
    // `first`, not to row 0.
    delegate_->rowHeights(first, count, heights_);
    offsets_.setHeights(first, heights_);
    updateGeometries();
    viewport()->update();
}

// The flag is spent by the first call after a followed change, so that call does not read the
// heights a second time; a call without such a change does. A row count that differs from the
// offsets forces a new layout in either case.
void CardColumnView::doItemsLayout()
{
    // The base class lays out after each reset and each change of the
    // layout; both were followed as they came.
    if (!std::exchange(synced_, false) || offsets_.count() != rowCount())
        relayout();
    // For a hidden list relayout() only sets the mark; the layout is done here all the same, so
    // the base class finds the offsets filled.
    layOutIfStale();
    QAbstractItemView::doItemsLayout();
}

void CardColumnView::reset()
{
    // The base class goes first: it clears the root index, which rowCount() reads for the new
    // layout.
    QAbstractItemView::reset();
    relayout();
    synced_ = true;
}

void CardColumnView::rowsInserted(const QModelIndex& parent, int first, int last)
{
    if (stale_) {
        // Laid out when it shows.
    } else if (parent.isValid() || first > last || first > offsets_.count()) {
        relayout();
    } else {
        // Three rows inserted at 5 come as 5 and 7, so 7 - 5 + 1 = 3 heights are asked. A `first`
        // equal to the count appends; one beyond it would leave a hole and was sent to relayout()
        // above.
        delegate_->rowHeights(first, last - first + 1, heights_);
        offsets_.insert(first, heights_);
        updateGeometries();
        viewport()->update();
    }
    QAbstractItemView::rowsInserted(parent, first, last);
}

void CardColumnView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                 const QList<int>& roles)
{
    // A range that reaches past the kept rows is left to the layout that brings the offsets up to
    // date.
    if (topLeft.isValid() && bottomRight.isValid() && bottomRight.row() < offsets_.count())
        refreshHeights(topLeft.row(), bottomRight.row() - topLeft.row() + 1);
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
}

QRect CardColumnView::itemRect(int row) const
{
    const int count = offsets_.count();
    // The rectangles meet without holes. With a margin of 8 and heights of 50 and 60, row 0 covers
    // 0 to 58 and row 1 covers 58 to 126, the content height. A single row gets both margins. The
    // row must be one of the kept ones.
    const int top = row == 0 ? 0 : kMargin + offsets_.top(row);
    const int bottom = kMargin + offsets_.top(row) + offsets_.height(row) + (row == count - 1 ? kMargin : 0);
    return QRect(0, top, viewport()->width(), bottom - top);
}

int CardColumnView::contentHeight() const
{
    // An empty list has no margins either, so rowAtY() finds no row in it at any y.
    return offsets_.count() == 0 ? 0 : offsets_.total() + 2 * kMargin;
}

int CardColumnView::rowAtY(int y) const
{
    if (y < 0 || y >= contentHeight())
        return -1;
    // In the top margin the value passed is negative, and in the bottom margin it is at or past
    // the total of the heights.
    return offsets_.rowAt(y - kMargin);
}

QRect CardColumnView::visualRect(const QModelIndex& index) const
{
    layOutIfStale();
    // An index of another model or a row not laid out yet gives an empty rectangle, which
    // scrollTo() takes as nothing to do.
    if (!index.isValid() || index.model() != model() || index.row() >= offsets_.count())
        return {};
    return itemRect(index.row()).translated(0, -verticalOffset());
}

QModelIndex CardColumnView::indexAt(const QPoint& point) const
{
    layOutIfStale();
    if (point.x() < 0 || point.x() >= viewport()->width())
        return {};
    const int row = rowAtY(point.y() + verticalOffset());
    // The row is checked against the model as well, because the model can already hold fewer rows
    // than the offsets do.
    return row < 0 || row >= rowCount() ? QModelIndex() : model()->index(row, 0, rootIndex());
}

int CardColumnView::firstVisibleRow() const
{
    layOutIfStale();
    if (offsets_.count() == 0)
        return -1;
    // An empty list has returned before this: its height of 0 would give std::clamp an upper bound
    // of -1, below the lower one.
    return std::max(0, rowAtY(std::clamp(verticalOffset(), 0, contentHeight() - 1)));
}

void CardColumnView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    // The rectangle is in viewport coordinates, so its edges are distances to add to the present
    // scroll value.
    const QRect rect = visualRect(index);
    if (rect.isEmpty())
        return;
    const int height = viewport()->height();
    int value = verticalScrollBar()->value();
    switch (hint) {
    case EnsureVisible:
        // A card taller than the viewport is aligned at its top, so that its beginning shows. In a
        // viewport of 300, a card from 250 to 349 scrolls down by 349 + 1 - 300 = 50, just enough
        // to show its end.
        if (rect.top() < 0 || rect.height() > height)
            value += rect.top();
        else if (rect.bottom() >= height)
            value += rect.bottom() + 1 - height;
        break;
    case PositionAtTop:
        value += rect.top();
        break;
    case PositionAtBottom:
        value += rect.bottom() + 1 - height;
        break;
    case PositionAtCenter:
        value += rect.center().y() - height / 2;
        break;
    }
    // The scroll bar limits the value to its range, so the cases above need not check the ends of
    // the list.
    verticalScrollBar()->setValue(value);
}

QModelIndex CardColumnView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers)
{
    layOutIfStale();
    const int count = offsets_.count();
    if (count == 0)
        return {};
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return model()->index(0, 0, rootIndex());
    const int row = current.row();
    int target = row;
    switch (cursorAction) {
    case MoveUp:
    case MovePrevious:
        target = row - 1;
        break;
    case MoveDown:
    case MoveNext:
        target = row + 1;
        break;
    case MoveHome:
        target = 0;
        break;
    case MoveEnd:
        target = count - 1;
        break;
    case MovePageUp:
    case MovePageDown: {
        // The row a screen above or below the current one's top; at least
        // the next one.
        const int step = cursorAction == MovePageUp ? -viewport()->height() : viewport()->height();
        // With a viewport of 300 and the current row's top at 500, page down looks at 800 and page
        // up at 200. The limits keep y inside the content, where a row can be found.
        const int y = std::clamp(itemRect(row).top() + step, 0, contentHeight() - 1);
        target = rowAtY(y);
        if (target == row)
            target += step < 0 ? -1 : 1;
        break;
    }
    case MoveLeft:
    case MoveRight:
        break;
    }
    // Moving up from row 0 gives -1 and stays at 0; moving down from the last row stays there, so
    // the cursor does not wrap around.
    return model()->index(std::clamp(target, 0, count - 1), 0, rootIndex());
}

int CardColumnView::horizontalOffset() const
{
    return 0;
}

int CardColumnView::verticalOffset() const
{
    return verticalScrollBar()->value();
}

bool CardColumnView::isIndexHidden(const QModelIndex&) const
{
    return false;
}

void CardColumnView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command)
{
    if (!selectionModel() || offsets_.count() == 0)
        return;
    // The rectangle comes in viewport coordinates and may have been drawn upwards or leftwards,
    // hence the normalizing.
    const QRect inList = rect.normalized().translated(0, verticalOffset());
    const int first = rowAtY(std::clamp(inList.top(), 0, contentHeight() - 1));
    const int last = rowAtY(std::clamp(inList.bottom(), 0, contentHeight() - 1));
    // The clamped edges would name the first or last row even for a rectangle wholly above or
    // below the list, so the unclamped ones are tested. The empty selection still carries the
    // command, which lets a clearing command clear.
    if (first < 0 || last < 0 || inList.bottom() < 0 || inList.top() >= contentHeight()) {
        selectionModel()->select(QItemSelection(), command);
        return;
    }
    const QItemSelection selection(model()->index(first, 0, rootIndex()), model()->index(last, 0, rootIndex()));
    selectionModel()->select(selection, command);
}

QRegion CardColumnView::visualRegionForSelection(const QItemSelection& selection) const
{
    QRegion region;
    const int firstShown = firstVisibleRow();
    if (firstShown < 0)
        return region;
    const int lastShown = std::max(firstShown, rowAtY(std::min(contentHeight() - 1, verticalOffset() + viewport()->height())));
    for (const QItemSelectionRange& range : selection) {
        // Only the part on screen is added: a selection of rows 2 to 90 with rows 10 to 15 shown
        // costs six rectangles.
        const int from = std::max(range.top(), firstShown);
        const int to = std::min(range.bottom(), lastShown);
        for (int row = from; row <= to; ++row)
            region += visualRect(model()->index(row, 0, rootIndex()));
    }
    return region;
}

void CardColumnView::settleVisibleRows()
{
    // A call that arrives while the loop below is running returns at once instead of moving the
    // rows under it.
    if (settling_ || offsets_.count() == 0)
        return;
    settling_ = true;
    // Rows that turn out shorter than estimated bring further rows on screen, which the next round
    // measures. The limit bounds the work of one paint.
    for (int round = 0; round < 4; ++round) {
        const int height = viewport()->height();
        const int first = firstVisibleRow();
        int last = first;
        bool changed = false;
        for (int row = first; row < offsets_.count(); ++row) {
            if (itemRect(row).top() - verticalOffset() >= height)
                break;
            // The measuring stands left of the ||, so it still runs for the rows after the first
            // changed one.
            changed = delegate_->measure(model()->index(row, 0, rootIndex())) || changed;
            last = row;
        }
        if (!changed)
            break;
        // Keep the first row's bottom edge in place.
        const int bottomBefore = itemRect(first).bottom();
        refreshHeights(first, last - first + 1);
        const int moved = itemRect(first).bottom() - bottomBefore;
        // The first row is often cut off at the top, so its bottom edge is what the reader sees.
        // If it grows by 30 pixels, the scroll value grows by 30 and the cards below stay put. At
        // the very top nothing is scrolled, and the growth pushes the cards down.
        if (moved != 0 && verticalScrollBar()->value() > 0)
            verticalScrollBar()->setValue(verticalScrollBar()->value() + moved);
    }
    settling_ = false;
}

void CardColumnView::measureRow(const QModelIndex& index)
{
    // The measuring comes last, so it is asked only for a kept row of this model; its result tells
    // whether the offsets need the new height.
    if (index.isValid() && index.model() == model() && index.row() < offsets_.count() && delegate_->measure(index))
        refreshHeights(index.row(), 1);
}

void CardColumnView::relayoutKeepingPlace()
{
    const int first = firstVisibleRow();
    if (first < 0) {
        relayout();
        return;
    }
    // Suppose the first row's top is at 500 and the list is scrolled to 520: before is -20. If the
    // row then lies at 560, after is 40, and the value grows by 60 to 580, which puts the top at
    // -20 again.
    const int before = itemRect(first).top() - verticalOffset();
    relayout();
    if (first >= offsets_.count())
        return;
    const int after = itemRect(first).top() - verticalOffset();
    if (after != before)
        verticalScrollBar()->setValue(verticalScrollBar()->value() + after - before);
}

void CardColumnView::paintEvent(QPaintEvent* event)
{
    // Calls layOut() rather than relayout(), because a hidden widget can be rendered too and
    // relayout() would merely mark it. The loop below needs offsets that match the model's rows.
    if (stale_ || offsets_.count() != rowCount())
        layOut();
    // This may scroll, so it has to come before the first row and the rectangles are read.
    settleVisibleRows();
    const int first = firstVisibleRow();
    if (first < 0)
        return;
    QPainter painter(viewport());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QModelIndex current = currentIndex();
    const bool focus = hasFocus() || viewport()->hasFocus();
    const QRect area = event->rect();
    for (int row = first; row < offsets_.count(); ++row) {
        const QRect rect = itemRect(row).translated(0, -verticalOffset());
        // Rows run downwards, so the first one below the damaged area ends the loop, while rows
        // above it are skipped one by one.
        if (rect.top() > area.bottom())
            break;
        if (!rect.intersects(area))
            continue;
        const QModelIndex index = model()->index(row, 0, rootIndex());
        // A fresh copy for each card, so that the selected and focus states do not carry over to
        // the next.
        QStyleOptionViewItem item = option;
        item.rect = rect;
        if (selectionModel() && selectionModel()->isSelected(index))
            item.state |= QStyle::State_Selected;
        if (focus && index == current)
            item.state |= QStyle::State_HasFocus;
        delegate_->paint(&painter, item, index);
    }
}

void CardColumnView::showEvent(QShowEvent* event)
{
    QAbstractItemView::showEvent(event);
    layOutIfStale();
    // The scroll bar shows or hides for the range found now, not in a later
    // turn of the event loop.
    setVerticalScrollBarPolicy(verticalScrollBarPolicy());
    // Comes last, since scrolling needs both the offsets and the scroll range set above.
    if (showCurrentOnShow_)
        showCurrentOrTop();
}

void CardColumnView::resizeEvent(QResizeEvent* event)
{
    // When only the height changes, the base class call updates the scroll range and the card
    // heights stay valid.
    QAbstractItemView::resizeEvent(event);
    // The cards wrap at the new width: their heights are found anew.
    if (viewport()->width() != laidOutWidth_)
        relayoutKeepingPlace();
}

void CardColumnView::changeEvent(QEvent* event)
{
    QAbstractItemView::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // Layouts kept from the old font would give the old heights, so they go before the heights
        // are asked again.
        delegate_->clearLayouts();
        relayoutKeepingPlace();
    }
}

void CardColumnView::updateGeometries()
{
    const int height = viewport()->height();
    verticalScrollBar()->setPageStep(height);
    // Content of 1000 in a viewport of 300 scrolls from 0 to 700; content that fits gives a range
    // of 0. The offsets must be up to date before this is called.
    verticalScrollBar()->setRange(0, std::max(0, contentHeight() - height));
    horizontalScrollBar()->setRange(0, 0);
    QAbstractItemView::updateGeometries();
}

} // namespace kestrova
