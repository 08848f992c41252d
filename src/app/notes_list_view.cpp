/*
 * Paints a column of note cards of differing heights and turns clicks on their buttons and links
 * into signals. Cards are laid out only when needed: other rows take an estimated height until
 * measure() puts the real one into a tree of partial sums, which maps rows to offsets and back.
 * prepareVisible() settles the heights, the scroll position y_ and the scroll bar, so painting,
 * hit testing and the inspection methods go through it before they use positions. Cards and known
 * heights are kept by the entry's node, not by row.
 */
#include "app/notes_list_view.h"

#include "app/app_theme.h"
#include "app/icons.h"
#include "app/note_card.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QToolTip>

#include <algorithm>
#include <bit>
#include <limits>

namespace kestrova {

namespace {

// Layout of a card, in pixels.
constexpr int kPadH = 12;         // left and right of the text
constexpr int kPadTop = 10;       // above the text
constexpr int kRowGap = 4;        // between the text and the buttons
constexpr int kButtonHeight = 36;
constexpr int kPadBottom = 6;     // below the buttons
constexpr int kButtonSpacing = 8;
constexpr int kButtonEnd = 8;     // from the last button to the card's end
constexpr int kIconSize = 18;
constexpr int kCardRadius = 4;
// Inside a button: start, icon, gap, label, end.
constexpr int kButtonPadStart = 12;
constexpr int kButtonIconGap = 8;
constexpr int kButtonPadEnd = 16;

constexpr int kCardCache = 96;    // cards kept laid out

// Gives the lowest set bit alone: 12 (binary 1100) gives 4. In the tree below, node i holds the
// sum of the lowBit(i) rows that end with row i - 1, so node 12 covers rows 8 to 11.
qint64 lowBit(qint64 i)
{
    return i & -i;
}

} // namespace

// ---------------------------------------------------------------------------
// Heights

void NotesListView::Heights::assign(const std::vector<int>& heights)
{
    values_ = heights;
    const std::size_t n = values_.size();
    tree_.assign(n + 1, 0);
    // One pass is enough: a node is complete when the loop reaches it and is then added to the
    // next node that contains it. Heights 10, 20, 30 give the tree 0, 10, 30, 30.
    for (std::size_t i = 1; i <= n; ++i) {
        tree_[i] += values_[i - 1];
        const std::size_t up = i + std::size_t(lowBit(qint64(i)));
        if (up <= n)
            tree_[up] += tree_[i];
    }
}

void NotesListView::Heights::set(int row, int height)
{
    const qint64 delta = height - values_[std::size_t(row)];
    values_[std::size_t(row)] = height;
    // Only the nodes whose range includes the row change: for row 2 of 8 these are nodes 3, 4 and
    // 8.
    for (std::size_t i = std::size_t(row) + 1; i < tree_.size(); i += std::size_t(lowBit(qint64(i))))
        tree_[i] += delta;
}

qint64 NotesListView::Heights::before(int row) const
{
    qint64 sum = 0;
    // Adds up the rows above, without row itself, by taking off the lowest bit each time: for row
    // 6 that is node 6 (rows 4 and 5) and node 4 (rows 0 to 3).
    for (std::size_t i = std::size_t(row); i > 0; i -= std::size_t(lowBit(qint64(i))))
        sum += tree_[i];
    return sum;
}

int NotesListView::Heights::rowAt(qint64 offset) const
{
    const int n = size();
    if (n == 0)
        return 0;
    // The largest count of rows whose heights add up to no more than offset.
    std::size_t pos = 0;
    qint64 rest = offset;
    // Halving steps, each taking a whole node if it still fits. With heights 10, 20, 30 and offset
    // 35, step 2 takes 30 and leaves 5; step 1 would need 30 more, so the answer is row 2, which
    // spans 30 to 59.
    for (std::size_t step = std::bit_floor(std::size_t(n)); step > 0; step >>= 1) {
        if (pos + step <= std::size_t(n) && tree_[pos + step] <= rest) {
            pos += step;
            rest -= tree_[pos];
        }
    }
    // An offset at or past the total ends with pos equal to n, which is no row, so it counts as
    // the last one.
    return std::clamp(int(pos), 0, n - 1);
}

// ---------------------------------------------------------------------------
// NotesListView

NotesListView::NotesListView(QWidget* parent)
    : QAbstractScrollArea(parent)
    , cards_(kCardCache)
{
    setObjectName(QStringLiteral("notesList"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Without tracking, move events come only while a button is held, and the hover would not
    // follow the pointer.
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent, false);
    // colors_, icons_ and buttonWidths_ are indexed by the value of Button, so their order must
    // match that enum.
    colors_ = {FixedColors::removeButton(), FixedColors::publishButton(), FixedColors::unpublishButton()};
    icons_ = {icons::remove(colors_[0]), icons::send(colors_[1]), icons::send(colors_[2])};
    updateButtonMetrics();
    estimate_ = defaultEstimate();
}

NotesListView::~NotesListView() = default;

QString NotesListView::buttonText(Button button)
{
    switch (button) {
    case Button::Remove: return QStringLiteral("Entfernen");
    case Button::Publish: return QStringLiteral("Publish");
    case Button::Unpublish: return QStringLiteral("un-Publish");
    }
    return {};
}

void NotesListView::updateButtonMetrics()
{
    buttonFont_ = font();
    buttonFont_.setWeight(QFont::Medium);
    const QFontMetrics fm(buttonFont_);
    for (int b = 0; b < 3; ++b) {
        buttonWidths_[std::size_t(b)] = kButtonPadStart + kIconSize + kButtonIconGap
            + fm.horizontalAdvance(buttonText(Button(b))) + kButtonPadEnd;
    }
}

int NotesListView::defaultEstimate() const
{
    // Address and date, title, a one-line comment.
    return kPadTop + 3 * QFontMetrics(font()).lineSpacing() + kRowGap + kButtonHeight + kPadBottom + kCardGap;
}

int NotesListView::textWidth() const
{
    return std::max(1, viewport()->width() - 2 * kOuterMargin - 2 * kPadH);
}

int NotesListView::cardHeight(const NoteCard& card) const
{
    return kPadTop + card.textHeight() + kRowGap + kButtonHeight + kPadBottom;
}

qint64 NotesListView::rowTop(int row) const
{
    return kOuterMargin + heights_.before(row);
}

int NotesListView::rowAtY(qint64 y) const
{
    // The top margin counts as row 0 and anything past the end as the last row, so a caller that
    // needs an exact hit must check the row's bounds itself.
    return heights_.rowAt(std::max<qint64>(0, y - kOuterMargin));
}

qint64 NotesListView::contentHeight() const
{
    return count_ == 0 ? 0 : 2 * kOuterMargin + heights_.total();
}

qint64 NotesListView::maxY() const
{
    return std::max<qint64>(0, contentHeight() - viewport()->height());
}

// The list is not copied: it must stay valid until the next call, as later paints read it again.
// Null counts as empty.
void NotesListView::setEntries(const NoteElements* entries)
{
    // Keep the first row on screen where it is (by position in the list).
    int anchorRow = 0;
    qint64 anchorOffset = 0;
    if (count_ > 0) {
        anchorRow = rowAtY(y_);
        anchorOffset = y_ - rowTop(anchorRow);
    }

    entries_ = entries;
    count_ = entries_ ? int(entries_->size()) : 0;
    // A press begun before the change must not trigger anything on release, when another entry may
    // lie under the pointer.
    hover_ = {};
    pressed_ = {};
    const std::shared_ptr<const HtmlDocument> document =
        count_ > 0 ? entries_->front().document() : std::shared_ptr<const HtmlDocument>();
    if (document != shownDocument_) {
        // A new parse: nothing measured so far belongs to it. (After a
        // removal the document stays and so do the cards and their heights.)
        cards_.clear();
        knownHeights_.clear();
        shownDocument_ = document;
    }
    // Sum and count are not cleared with a new document, so its unmeasured rows start from the
    // average so far: 480 pixels over 3 cards give 160.
    if (measuredCount_ > 0)
        estimate_ = int(measuredSum_ / measuredCount_);
    rebuildHeights();

    if (count_ > 0) {
        anchorRow = std::min(anchorRow, count_ - 1);
        // The row may be shorter now, so the offset stops at its last pixel: 150 pixels into a row
        // that is now 120 high becomes 119.
        y_ = rowTop(anchorRow) + std::min<qint64>(anchorOffset, heights_.at(anchorRow) - 1);
    } else {
        y_ = 0;
    }
    syncScrollBar();
    viewport()->update();
}

void NotesListView::rebuildHeights()
{
    std::vector<int> heights(std::size_t(count_), estimate_);
    if (!knownHeights_.isEmpty()) {
        for (int row = 0; row < count_; ++row) {
            // Looked up by node because a removal shifts the row numbers but leaves the nodes of
            // the other entries as they were.
            const auto it = knownHeights_.constFind((*entries_)[std::size_t(row)].node());
            if (it != knownHeights_.constEnd())
                heights[std::size_t(row)] = it.value();
        }
    }
    heights_.assign(heights);
}

// The cache owns the card and may delete it when another one is inserted, so use the pointer
// before asking for the next card and do not store it.
NoteCard* NotesListView::cardFor(int row)
{
    const HtmlElement& entry = (*entries_)[std::size_t(row)];
    NoteCard* card = cards_.object(entry.node());
    if (!card) {
        card = new NoteCard(entry, font());
        cards_.insert(entry.node(), card);
    }
    // Set on each call, since a cached card may have been laid out for another width.
    card->setTextWidth(textWidth());
    return card;
}

// Replaces the row's estimate with its real height and returns the difference, so that the caller
// can move y_ along: an estimate of 150 and a real height of 170 return 20.
int NotesListView::measure(int row)
{
    const NoteCard* card = cardFor(row);
    // A row's height includes the gap below its card; painting and hit testing take kCardGap off
    // again.
    const int height = cardHeight(*card) + kCardGap;
    const void* node = card->entry().node();
    // Visible rows are measured again at each paint; this check lets a known node count only once
    // in the average.
    if (!knownHeights_.contains(node)) {
        knownHeights_.insert(node, height);
        measuredSum_ += height;
        ++measuredCount_;
    }
    const int delta = height - heights_.at(row);
    if (delta != 0)
        heights_.set(row, height);
    return delta;
}

void NotesListView::prepareVisible()
{
    if (entries_ && int(entries_->size()) != count_)
        setEntries(entries_);   // the list changed without telling us
    if (count_ == 0)
        return;
    if (viewport()->width() != layoutWidth_) {
        // A new width: every height measured so far is stale. Keep the
        // first row on screen where it is.
        const int anchorRow = rowAtY(y_);
        const qint64 anchorOffset = y_ - rowTop(anchorRow);
        layoutWidth_ = viewport()->width();
        knownHeights_.clear();
        if (measuredCount_ > 0)
            estimate_ = int(measuredSum_ / measuredCount_);
        measuredSum_ = 0;
        measuredCount_ = 0;
        rebuildHeights();
        // Measured at once, so that the limit on the offset below uses the row's real height and
        // not the estimate.
        measure(anchorRow);
        y_ = rowTop(anchorRow) + std::min<qint64>(anchorOffset, heights_.at(anchorRow) - 1);
    }
    const qint64 viewHeight = viewport()->height();
    // Measuring can move rows (a row above the top edge keeps its bottom
    // edge in place) and clamping at the end can bring new rows into view;
    // a few rounds settle it.
    for (int round = 0; round < 6; ++round) {
        y_ = std::clamp<qint64>(y_, 0, maxY());
        bool changed = false;
        int row = rowAtY(y_);
        qint64 top = rowTop(row);
        while (row < count_ && top < y_ + viewHeight) {
            const int delta = measure(row);
            if (delta != 0) {
                changed = true;
                // With y_ at 130, a row at 100 that grows from 60 to 80 puts y_ at 150: its bottom
                // edge, first at 160 and then at 180, stays 30 pixels below the top of the view.
                if (top < y_)
                    y_ += delta;
            }
            top += heights_.at(row);
            ++row;
        }
        if (!changed)
            break;
    }
    // The loop can end after its last round with heights just changed, so y_ is brought into range
    // once more before the bar takes it.
    y_ = std::clamp<qint64>(y_, 0, maxY());
    syncScrollBar();
}

void NotesListView::syncScrollBar()
{
    QScrollBar* bar = verticalScrollBar();
    // Unblocked, setValue() would come back through scrollContentsBy(), which asks for another
    // repaint, even from within a paint.
    const QSignalBlocker block(bar);
    const int limit = std::numeric_limits<int>::max();
    // Offsets are 64-bit but the bar takes int, so range and value stop at the largest int and do
    // not wrap.
    bar->setRange(0, int(std::min<qint64>(maxY(), limit)));
    bar->setPageStep(std::max(1, viewport()->height()));
    bar->setSingleStep(20);
    bar->setValue(int(std::min<qint64>(y_, limit)));
}

void NotesListView::scrollContentsBy(int, int)
{
    // Here the bar sets y_; everywhere else y_ is set first and syncScrollBar() passes it on to
    // the bar.
    y_ = verticalScrollBar()->value();
    viewport()->update();
}

void NotesListView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    prepareVisible();
    viewport()->update();
}

void NotesListView::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        updateButtonMetrics();
        // The cards were built with the old font, so they and all heights taken from them go. With
        // the average cleared too, setEntries() keeps the default estimate set here.
        cards_.clear();
        knownHeights_.clear();
        measuredSum_ = 0;
        measuredCount_ = 0;
        estimate_ = defaultEstimate();
        setEntries(entries_);
    }
}

void NotesListView::paintEvent(QPaintEvent* event)
{
    prepareVisible();
    if (count_ == 0)
        return;
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect exposed = event->rect();
    const int width = viewport()->width();
    // Starts at the row under the top of the exposed area, found through the tree, so the rows
    // above are not walked through.
    int row = rowAtY(y_ + exposed.top());
    for (; row < count_; ++row) {
        const qint64 top = rowTop(row) - y_;
        if (top >= exposed.bottom() + 1)
            break;
        const QRect rect(kOuterMargin, int(top), width - 2 * kOuterMargin, heights_.at(row) - kCardGap);
        if (rect.bottom() >= exposed.top())
            paintCard(painter, row, rect, exposed);
    }
}

QRect NotesListView::buttonRectInCard(const QRect& card, Button button) const
{
    // QRect::right() and bottom() name the last pixel inside, left + width - 1, hence the + 1 to
    // get the edge.
    int right = card.right() + 1 - kButtonEnd;
    // The button with the highest value sits at the right end. For button 0 the loop takes off the
    // width and spacing of button 2 and then of button 1. Painting and hit testing both use this,
    // so they agree on the places.
    for (int b = 2; b > int(button); --b)
        right -= buttonWidths_[std::size_t(b)] + kButtonSpacing;
    const int width = buttonWidths_[std::size_t(button)];
    const int top = card.bottom() + 1 - kPadBottom - kButtonHeight;
    return QRect(right - width, top, width, kButtonHeight);
}

void NotesListView::paintCard(QPainter& painter, int row, const QRect& rect, const QRect& exposed)
{
    NoteCard* card = cardFor(row);
    const void* node = card->entry().node();

    // A slight shadow below, then the card.
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect), kCardRadius, kCardRadius);
    painter.fillPath(shape.translated(0, 1), QColor(0, 0, 0, 28));
    painter.fillPath(shape, FixedColors::card());

    const QPoint textOrigin(rect.left() + kPadH, rect.top() + kPadTop);
    painter.save();
    painter.translate(textOrigin);
    card->paintText(painter, QRectF(exposed.translated(-textOrigin)));
    painter.restore();

    painter.setFont(buttonFont_);
    for (int b = 0; b < 3; ++b) {
        const Button button = Button(b);
        const QRect r = buttonRectInCard(rect, button);
        const QColor color = colors_[std::size_t(b)];
        const bool hovered = hover_.entry == node && hover_.kind == Hit::Kind::Button && hover_.index == b;
        const bool pressed = pressed_.entry == node && pressed_.kind == Hit::Kind::Button && pressed_.index == b;
        if (hovered || pressed) {
            QColor overlay = color;
            // A button both pressed and hovered takes the stronger tint: 0x29 is about 16 percent
            // of full alpha, 0x14 about 8.
            overlay.setAlpha(pressed ? 0x29 : 0x14);
            painter.setPen(Qt::NoPen);
            painter.setBrush(overlay);
            painter.drawRoundedRect(r, 4, 4);
        }
        const QRect icon(r.left() + kButtonPadStart, r.center().y() - kIconSize / 2 + 1, kIconSize, kIconSize);
        icons_[std::size_t(b)].paint(&painter, icon);
        painter.setPen(color);
        const QRect label(icon.right() + 1 + kButtonIconGap, r.top(), r.right() - icon.right() - kButtonIconGap, r.height());
        painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter, buttonText(button));
    }
}

NotesListView::Hit NotesListView::hitTest(const QPoint& pos)
{
    prepareVisible();
    Hit hit;
    if (count_ == 0)
        return hit;
    const qint64 y = y_ + pos.y();
    const int row = rowAtY(y);
    const qint64 top = rowTop(row);
    const QRect rect(kOuterMargin, int(top - y_), viewport()->width() - 2 * kOuterMargin,
                     heights_.at(row) - kCardGap);
    // rowAtY() names a row for any position, so points in the margins, in the gap below a card or
    // past the last one are sorted out here.
    if (y < top || !rect.contains(pos))
        return hit;
    NoteCard* card = cardFor(row);
    hit.row = row;
    hit.entry = card->entry().node();
    for (int b = 0; b < 3; ++b) {
        if (buttonRectInCard(rect, Button(b)).contains(pos)) {
            hit.kind = Hit::Kind::Button;
            hit.index = b;
            return hit;
        }
    }
    const QPointF textPos = QPointF(pos - rect.topLeft()) - QPointF(kPadH, kPadTop);
    if (textPos.y() >= 0 && textPos.y() < card->textHeight()) {
        const int link = card->linkAt(textPos);
        if (link >= 0) {
            hit.kind = Hit::Kind::Link;
            hit.index = link;
        }
    }
    return hit;
}

void NotesListView::setHover(const Hit& hit)
{
    if (hit == hover_)
        return;
    hover_ = hit;
    viewport()->setCursor(hit.kind == Hit::Kind::None ? Qt::ArrowCursor : Qt::PointingHandCursor);
    viewport()->update();
}

void NotesListView::mouseMoveEvent(QMouseEvent* event)
{
    setHover(hitTest(event->position().toPoint()));
}

void NotesListView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    pressed_ = hitTest(event->position().toPoint());
    viewport()->update();
}

void NotesListView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const Hit pressed = pressed_;
    // Cleared before any signal goes out, so no press is left over whatever the receiver does to
    // the list.
    pressed_ = {};
    viewport()->update();
    const Hit hit = hitTest(event->position().toPoint());
    // A click counts only if press and release hit the same target; sliding off a button before
    // letting go cancels it.
    if (hit.kind == Hit::Kind::None || !(hit == pressed))
        return;
    // Copy what the reaction needs: it may change the list and this view.
    const NoteCard* card = cardFor(hit.row);
    const HtmlElement entry = card->entry();
    const std::optional<QString> id = card->entryId();
    if (hit.kind == Hit::Kind::Link) {
        const HtmlElement link = card->links()[std::size_t(hit.index)];
        Q_EMIT linkTapped(link);
        return;
    }
    // Links work without an id, but no button, Remove included, does anything for an entry that
    // has none.
    if (!id)
        return;
    switch (Button(hit.index)) {
    case Button::Remove:
        Q_EMIT removeClicked(entry);
        break;
    case Button::Publish:
        Q_EMIT publishClicked(*id, QStringLiteral("publish"));
        break;
    case Button::Unpublish:
        Q_EMIT publishClicked(*id, QStringLiteral("draft"));
        break;
    }
}

void NotesListView::contextMenuEvent(QContextMenuEvent* event)
{
    // Only a link's text has a menu, and only when the pointer asked for it.
    event->accept();
    if (event->reason() != QContextMenuEvent::Mouse)
        return;
    const Hit hit = hitTest(event->pos());
    if (hit.kind != Hit::Kind::Link)
        return;
    const HtmlElement entry = cardFor(hit.row)->entry();
    Q_EMIT linkMenuRequested(entry, event->globalPos());
}

bool NotesListView::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ToolTip: {
        auto* help = static_cast<QHelpEvent*>(event);
        const Hit hit = hitTest(help->pos());
        QString tip;
        if (hit.kind == Hit::Kind::Button) {
            tip = buttonText(Button(hit.index));
        } else if (hit.kind == Hit::Kind::Link) {
            const HtmlElement& link = cardFor(hit.row)->links()[std::size_t(hit.index)];
            // A link shows its address, or its trimmed text if it has no href; if both are empty
            // no tip appears.
            tip = link.attribute(u"href").value_or(link.textContent().trimmed());
        }
        if (tip.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), tip, viewport());
        }
        return true;
    }
    case QEvent::Leave:
        // No move event follows once the pointer is outside, so the last target would stay
        // highlighted.
        setHover({});
        break;
    default:
        break;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

// ---------------------------------------------------------------------------
// Inspection

void NotesListView::scrollToCard(int row)
{
    if (row < 0 || row >= count_)
        return;
    prepareVisible();
    // Twice: measuring the rows that come into view can move the card.
    for (int round = 0; round < 3; ++round) {
        measure(row);
        const qint64 top = rowTop(row);
        const qint64 bottom = top + heights_.at(row);
        const qint64 viewHeight = viewport()->height();
        // A card above the view or taller than it is aligned at its top, one below the view at its
        // bottom. The first and last rows bring the outer margin into view as well: for row 0, y_
        // becomes 0.
        if (top < y_ || bottom - top > viewHeight)
            y_ = top - kOuterMargin * (row == 0 ? 1 : 0);
        else if (bottom > y_ + viewHeight)
            y_ = bottom - viewHeight + (row == count_ - 1 ? kOuterMargin : 0);
        prepareVisible();
    }
    viewport()->update();
}

int NotesListView::firstVisibleRow()
{
    prepareVisible();
    return count_ == 0 ? -1 : rowAtY(y_);
}

QRect NotesListView::cardRect(int row)
{
    if (row < 0 || row >= count_)
        return {};
    // The rectangle is in viewport coordinates, so the card is scrolled into view first.
    // buttonRect() and linkPoint() therefore scroll the list too.
    scrollToCard(row);
    return QRect(kOuterMargin, int(rowTop(row) - y_), viewport()->width() - 2 * kOuterMargin,
                 heights_.at(row) - kCardGap);
}

QRect NotesListView::buttonRect(int row, Button button)
{
    const QRect card = cardRect(row);
    return card.isNull() ? QRect() : buttonRectInCard(card, button);
}

QPoint NotesListView::linkPoint(int row, int link)
{
    const QRect rect = cardRect(row);
    if (rect.isNull())
        return {};
    const QRectF text = cardFor(row)->linkRect(link);
    if (text.isEmpty())
        return {};
    // Adds the card's corner and the text padding, the same shifts that hitTest() takes off to get
    // from the viewport to the text.
    return (text.center() + QPointF(rect.topLeft()) + QPointF(kPadH, kPadTop)).toPoint();
}

const NoteCard* NotesListView::card(int row)
{
    if (row < 0 || row >= count_)
        return nullptr;
    prepareVisible();
    // Belongs to the cache, as in cardFor(): a caller should use it at once and not keep it.
    return cardFor(row);
}

} // namespace kestrova
