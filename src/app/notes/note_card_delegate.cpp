/*
 * Draws the entries of a notes list as cards and answers which part of a card lies where.
 * Everything rests on the height of a row's text: it starts as a cheap estimate and becomes exact
 * when the card is laid out for use or when a timer reaches the row between events. Heights hold
 * for one text width and font, so checkWidth() has to run before one is read. Painting and hit
 * testing derive their rectangles from the same helpers, so a change in geometry reaches both.
 */
#include "app/notes/note_card_delegate.h"

#include "app/widgets/app_theme.h"
#include "app/widgets/icons.h"
#include "app/notes/note_card.h"
#include "app/notes/note_card_chips.h"
#include "app/notes/note_card_editing.h"
#include "app/notes/note_card_lines.h"
#include "app/notes/note_entry_at.h"
#include "app/notes/note_card_metrics.h"
#include "app/notes/note_card_quote_strip.h"
#include "app/notes/notes_list_model.h"
#include "app/notes/tag_colors.h"
#include "core/notes/note_tags.h"

#include <QAbstractItemView>
#include <QElapsedTimer>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <utility>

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
constexpr int kFocusWidth = 2;
// Inside a button: start, icon, gap, label, end.
constexpr int kButtonPadStart = 12;
constexpr int kButtonIconGap = 8;
constexpr int kButtonPadEnd = 16;

constexpr int kCardCache = 96;    // cards kept laid out
constexpr int kMeasureSliceMs = 6; // measuring between the events, per turn
// Rows estimated from their texts per layout; the rows after them are laid
// out as cards of three lines until they are measured (reading every
// entry's markup would stall a long list; rows on screen are measured before
// they are painted).
constexpr int kEstimatedRows = 10000;

// The parts around the text add up to 56 pixels, so a text 60 high makes a card of 116. The strip
// of a changed quote is not in this sum; cardHeightAt() adds it.
int cardHeightFor(int textHeight)
{
    return kPadTop + textHeight + kRowGap + kButtonHeight + kPadBottom;
}

bool isFirst(const QModelIndex& index)
{
    return index.row() == 0;
}

bool isLast(const QModelIndex& index)
{
    return index.row() == index.model()->rowCount(index.parent()) - 1;
}

} // namespace

NoteCardDelegate::NoteCardDelegate(QAbstractItemView* view)
    : QStyledItemDelegate(view)
    , view_(view)
    , editing_(new NoteCardEditing(this))
    , cards_(kCardCache)
    , measureTimer_(new QTimer(this))
{
    // Single shot with interval 0: one slice runs when the event loop gets to it, and
    // measureSlice() starts the timer again itself while rows remain. A repeating timer would keep
    // the event loop busy after the last row.
    measureTimer_->setSingleShot(true);
    measureTimer_->setInterval(0);
    connect(measureTimer_, &QTimer::timeout, this, &NoteCardDelegate::measureSlice);
    connect(editing_, &NoteCardEditing::heightChanged, this, &NoteCardDelegate::sizeHintChanged);
    const LookColors& look = AppTheme::colors();
    // The position in this array, in icons_ and in buttonWidths_ is the value of Button, which the
    // loops cast back with Button(b). A new button needs its entry at the same place in all three.
    colors_ = {look.removeButton, look.publishButton, look.unpublishButton, look.link};
    icons_ = {icons::remove(colors_[0]), icons::send(colors_[1]), icons::send(colors_[2]), icons::send(colors_[3])};
    updateButtonMetrics();
}

NoteCardDelegate::~NoteCardDelegate() = default;

QString NoteCardDelegate::buttonText(Button button)
{
    switch (button) {
    case Button::Remove: return tr("Entfernen");
    case Button::Publish: return tr("Publish");
    case Button::Unpublish: return tr("un-Publish");
    case Button::Compose: return tr("Veröffentlichen …");
    }
    return {};
}

// A repaint is enough: the button row has a fixed height, so showing or hiding this button changes
// no row height, only how the row's width is shared out.
void NoteCardDelegate::setComposeVisible(bool visible)
{
    if (composeVisible_ == visible)
        return;
    composeVisible_ = visible;
    view_->viewport()->update();
}

// Widths with the full label, measured in the medium weight the labels are painted in. A label 70
// wide gives 12 + 18 + 8 + 70 + 16 = 124; the form with the icon alone is 12 + 18 + 12 = 42 for
// every button.
void NoteCardDelegate::updateButtonMetrics()
{
    buttonFont_ = view_->font();
    buttonFont_.setWeight(QFont::Medium);
    const QFontMetrics fm(buttonFont_);
    for (int b = 0; b < 4; ++b) {
        buttonWidths_[std::size_t(b)] = kButtonPadStart + kIconSize + kButtonIconGap
            + fm.horizontalAdvance(buttonText(Button(b))) + kButtonPadEnd;
    }
    iconButtonWidth_ = kButtonPadStart + kIconSize + kButtonPadStart;
}

// Drops whatever was derived from the font. The width of -1 can't equal textWidth(), which is at
// least 1, so the next checkWidth() computes the line height and the character width again and
// builds new metrics.
void NoteCardDelegate::clearLayouts()
{
    cards_.clear();
    metrics_.reset();
    textHeights_.clear();
    stamp_ = nextStamp();
    width_ = -1;
    updateButtonMetrics();
}

// One counter serves all delegates, so a height that one of them left in a row under its own stamp
// isn't taken as valid by another.
int NoteCardDelegate::nextStamp()
{
    static int last = 0;
    return ++last;
}

// Heights live in two places: in the row itself for indexes of rowsModel_, and in the hash by key
// for those of another model. A slot with an old stamp counts as having no height, which lets a
// new stamp invalidate every row without visiting them.
std::optional<NoteCardDelegate::TextHeight> NoteCardDelegate::storedHeight(const QModelIndex& index) const
{
    if (rows_ && index.model() == rowsModel_) {
        const NoteRowHeight* slot = rows_->heightAt(index.row());
        if (slot && slot->stamp == stamp_)
            return TextHeight{slot->value, slot->exact};
        return std::nullopt;
    }
    const auto it = textHeights_.constFind(keyOf(index));
    if (it == textHeights_.constEnd())
        return std::nullopt;
    return *it;
}

void NoteCardDelegate::storeHeight(const QModelIndex& index, TextHeight height) const
{
    if (rows_ && index.model() == rowsModel_) {
        if (NoteRowHeight* slot = rows_->heightAt(index.row()))
            *slot = {stamp_, height.value, height.exact};
        return;
    }
    textHeights_.insert(keyOf(index), height);
}

void NoteCardDelegate::setRows(const QAbstractItemModel* model, NoteRows* rows)
{
    rowsModel_ = model;
    rows_ = rows;
}

// The key, not the row number, identifies a card in cards_ and a height in textHeights_, so both
// are still found after rows have moved.
quint64 NoteCardDelegate::keyOf(const QModelIndex& index) const
{
    if (rows_ && index.model() == rowsModel_)
        return rows_->keyAt(index.row());
    return index.data(NotesListModel::KeyRole).toULongLong();
}

const NoteEntry* NoteCardDelegate::entryOf(const QModelIndex& index) const
{
    return rows_ && index.model() == rowsModel_ ? rows_->entryAt(index.row()) : nullptr;
}

void NoteCardDelegate::setHighlight(const QStringList& words)
{
    if (words == highlight_)
        return;
    highlight_ = words;
    cards_.clear();   // the highlight is part of the card's text; heights stay
}

int NoteCardDelegate::textWidth() const
{
    return std::max(1, view_->viewport()->width() - 2 * kOuterMargin - 2 * kPadH);
}

// Does nothing while the width is the same, so callers can run it first each time. On a new width
// it drops the heights but keeps the laid-out cards, because card() and exactTextHeight() set the
// width on a cached card before they use it.
void NoteCardDelegate::checkWidth() const
{
    const int width = textWidth();
    if (width == width_)
        return;
    width_ = width;
    textHeights_.clear();
    // The new stamp does for heights kept in the rows what clear() does for the hash.
    stamp_ = nextStamp();
    measureRow_ = 0;   // a pass under way starts again
    const QFontMetrics fm(view_->font());
    averageCharWidth_ = std::max(1, fm.averageCharWidth());
    // A line of the card's text as the card lays it out (the font's line
    // spacing can be a pixel less than a laid-out line).
    NoteEntry sample;
    sample.setHtml(QStringLiteral("<div>Xg</div>"));
    NoteCard line(entryElementOf(sample), view_->font());
    line.setTextWidth(width_);
    lineHeight_ = std::max(1, line.textHeight());
    // The metrics depend on the font alone and get the width with each call, so they outlive a
    // change of width and are rebuilt only after clearLayouts().
    if (!metrics_)
        metrics_ = std::make_unique<NoteCardMetrics>(view_->font());
}

// Returns the laid-out card, building it on a miss. The cache owns it, and a later insert may
// delete it, so the pointer must not be kept across a call for another index. It is null only for
// an invalid index.
const NoteCard* NoteCardDelegate::card(const QModelIndex& index) const
{
    if (!index.isValid())
        return nullptr;
    checkWidth();
    const quint64 key = keyOf(index);
    NoteCard* card = cards_.object(key);
    if (!card) {
        NoteEntry fromRoles;
        const NoteEntry* entry = entryOf(index);
        // The entry is taken from the rows if the index belongs to them, otherwise through
        // noteEntryAt(). Failing both, an entry made from the HTML role alone has to do.
        if (!entry)
            entry = noteEntryAt(index);
        if (!entry) {
            fromRoles.setHtml(index.data(NotesListModel::HtmlRole).toString());
            entry = &fromRoles;
        }
        card = new NoteCard(entryElementOf(*entry), view_->font(), highlight_, noteCardLines(*entry));
        cards_.insert(key, card);
    }
    card->setTextWidth(width_);
    // The layout is already paid for, so its height replaces an estimate here and the timer can
    // skip this row.
    const std::optional<TextHeight> height = storedHeight(index);
    if (!height || !height->exact)
        storeHeight(index, {card->textHeight(), true});
    return card;
}

// Lays the row out and tells whether its height differs from the one used so far. With an estimate
// of 60 and a laid-out text of 75 it returns true; a second call returns false at once, as the
// height is then exact.
bool NoteCardDelegate::measure(const QModelIndex& index) const
{
    if (!index.isValid())
        return false;
    checkWidth();
    const std::optional<TextHeight> height = storedHeight(index);
    if (height && height->exact)
        return false;
    // Has to be read before card(), which overwrites the stored estimate with the exact height.
    const int used = height ? height->value : estimateTextHeight(index);
    return card(index)->textHeight() != used;
}

int NoteCardDelegate::estimateTextHeight(const QModelIndex& index) const
{
    if (const NoteEntry* e = entryOf(index))
        return estimateTextHeight(lineBreaksIn(e->html()), e->comment.size(), e->address.size(), e->title.size());
    return estimateTextHeight(index.data(NotesListModel::LineBreaksRole).toInt(),
                              index.data(NotesListModel::CommentRole).toString().size(),
                              index.data(NotesListModel::AddressRole).toString().size(),
                              index.data(NotesListModel::TitleRole).toString().size());
}

// Example: at width 400 and 8 pixels a character, 50 characters fit a line. An address of 40 takes
// 2 lines, a title of 30 takes 1, and a comment of 120 with 2 breaks counts as 3 lines of 40: 6
// lines in all, or 108 pixels at a line height of 18.
int NoteCardDelegate::estimateTextHeight(qint64 breaks, qint64 comment, qint64 address, qint64 title) const
{
    // Lines of the average character width, wrapped at the card's width:
    // address and date, title, and the comment's lines (one per <br>).
    const qint64 perLine = std::max(1, width_ / averageCharWidth_);
    // Rounds up, and counts an empty text as one line.
    auto lines = [perLine](qint64 chars) { return std::max<qint64>(1, (chars + perLine - 1) / perLine); };
    qint64 count = lines(address + 13) + lines(title);
    count += breaks > 0 ? (breaks + 1) * lines(comment / (breaks + 1)) : lines(comment);
    return int(count) * lineHeight_;
}

// Measures without putting the card into cards_; otherwise a pass over a long list would push out
// the cards on screen. Needs checkWidth() to have run, since it uses width_ and metrics_ as they
// are.
int NoteCardDelegate::exactTextHeight(const QModelIndex& index) const
{
    const quint64 key = keyOf(index);
    if (NoteCard* cached = cards_.object(key)) {
        cached->setTextWidth(width_);
        return cached->textHeight();
    }
    NoteEntry fromRoles;
    const NoteEntry* entry = entryOf(index);
    if (!entry)
        entry = noteEntryAt(index);
    if (!entry) {
        fromRoles.setHtml(index.data(NotesListModel::HtmlRole).toString());
        entry = &fromRoles;
    }
    const QStringList lines = noteCardLines(*entry);
    // The metrics know only the entry's HTML, so they are asked only when there are no extra
    // lines. Where they give no height, a temporary card is laid out; it goes without the
    // highlight, which doesn't alter heights.
    if (lines.isEmpty()) {
        if (const std::optional<int> height = metrics_->textHeight(entry->html(), width_))
            return *height;
    }
    NoteCard card(entryElementOf(*entry), view_->font(), {}, lines);
    card.setTextWidth(width_);
    return card.textHeight();
}

bool NoteCardDelegate::isMeasuring() const
{
    return measureTimer_->isActive();
}

void NoteCardDelegate::scheduleMeasuring() const
{
    // A pass under way may already be beyond the row that needs measuring, so it is told to go
    // round once more instead of being restarted.
    if (measureTimer_->isActive()) {
        rescan_ = true;
        return;
    }
    measureRow_ = 0;
    rescan_ = false;
    measureTimer_->start();
}

// Measures rows until the time slice is used up, then yields to the event loop and goes on at
// measureRow_. The clock is checked after each row measured, so at least one row gets done per
// turn however slow it is.
void NoteCardDelegate::measureSlice()
{
    const QAbstractItemModel* model = view_->model();
    if (!model)
        return;
    checkWidth();
    QElapsedTimer clock;
    clock.start();
    const int rows = model->rowCount();
    while (measureRow_ < rows) {
        const QModelIndex index = model->index(measureRow_++, 0);
        const std::optional<TextHeight> height = storedHeight(index);
        if (height && height->exact)
            continue;
        const int exact = exactTextHeight(index);
        // Only a height that was already handed out can make the view's layout wrong; a row
        // without one has nothing to correct.
        if (height && height->value != exact)
            measuredChanges_ = true;
        storeHeight(index, {exact, true});
        if (clock.elapsed() >= kMeasureSliceMs)
            break;
    }
    if (measureRow_ < rows || rescan_) {
        // The end is reached but rows were added to the work meanwhile: start at the top again.
        // Rows with an exact height are skipped, so the second round costs little.
        if (measureRow_ >= rows) {
            measureRow_ = 0;
            rescan_ = false;
        }
        measureTimer_->start();
        return;
    }
    // The flag gathers changes over all slices of the pass and is reset for the next one, so the
    // signal comes once, at the end.
    const bool changed = std::exchange(measuredChanges_, false);
    Q_EMIT rowsMeasured(changed);
}

// Never lays out a card: a row without a height gets an estimate, stored as inexact, and the timer
// is set to replace it. This keeps size queries for a long list cheap.
int NoteCardDelegate::textHeightFor(const QModelIndex& index) const
{
    checkWidth();
    if (const std::optional<TextHeight> height = storedHeight(index))
        return height->value;
    const int estimate = estimateTextHeight(index);
    storeHeight(index, {estimate, false});
    scheduleMeasuring();
    return estimate;
}

int NoteCardDelegate::rowHeight(const QModelIndex& index) const
{
    return cardHeightAt(index) + kCardGap;
}

// The same heights as rowHeight() for a whole range, without the outer margins that sizeHint()
// adds to the first and last row. Rows of rowsModel_ are read straight from their slots; an edited
// row, one with a changed quote or one without an entry takes the slow way through rowHeight().
void NoteCardDelegate::rowHeights(int first, int count, std::vector<int>& out) const
{
    out.resize(std::size_t(std::max(0, count)));
    const QAbstractItemModel* model = view_->model();
    if (!model)
        return;
    checkWidth();
    const bool plain = rows_ && model == rowsModel_;
    const QPersistentModelIndex& edited = editing_->index();
    // With no editor open in this model the value is -1, which matches no row.
    const int editedRow = edited.isValid() && edited.model() == model ? edited.row() : -1;
    const bool quotesChanged = quoteChanges_ && !quoteChanges_->isEmpty();
    bool unmeasured = false;
    int estimated = 0;
    for (int i = 0; i < count; ++i) {
        const int row = first + i;
        int& height = out[std::size_t(i)];
        // The card being edited is as tall as its editor wants; a card
        // with the strip of a changed quote is taller by it.
        const NoteEntry* e = plain && row != editedRow ? rows_->entryAt(row) : nullptr;
        if (!e || (quotesChanged && quoteChanges_->holds(e->id))) {
            height = rowHeight(model->index(row, 0));
            continue;
        }
        // A height kept with the row is read as it is; a row never laid out
        // gets an estimate until it is measured.
        NoteRowHeight* slot = rows_->heightAt(row);
        // The limit counts the rows estimated in this call, not row numbers. Past it a row gets
        // three lines: at a line height of 18 that is 54 for the text and 110 for the card. Either
        // value is marked inexact, so the timer corrects it later.
        if (slot->stamp != stamp_) {
            const int value = estimated++ < kEstimatedRows
                ? estimateTextHeight(lineBreaksIn(e->html()), e->comment.size(), e->address.size(), e->title.size())
                : 3 * lineHeight_;
            *slot = {stamp_, value, false};
            unmeasured = true;
        }
        height = cardHeightFor(slot->value) + kCardGap;
    }
    if (unmeasured)
        scheduleMeasuring();
}

QSize NoteCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    if (!index.isValid())
        return {};
    // The outer margin lies above the first card and below the last one; a list of a single row
    // gets both.
    int height = rowHeight(index);
    if (isFirst(index))
        height += kOuterMargin;
    if (isLast(index))
        height += kOuterMargin;
    return QSize(std::max(1, view_->viewport()->width()), height);
}

// The larger of the two wins, so an open editor can make its card taller but never shorter than
// the text with its strip.
int NoteCardDelegate::cardHeightAt(const QModelIndex& index) const
{
    return std::max(cardHeightFor(textHeightFor(index)) + quoteStripHeight(index), editing_->heightFor(index));
}

// The card inside its item: it leaves out the margin that sizeHint() put above the first row, and
// the gap and margin below. A change in how sizeHint() shares out the space has to be repeated
// here.
QRect NoteCardDelegate::cardRect(const QRect& item, const QModelIndex& index) const
{
    const int top = item.top() + (isFirst(index) ? kOuterMargin : 0);
    const int height = cardHeightAt(index);
    return QRect(item.left() + kOuterMargin, top, std::max(1, item.width() - 2 * kOuterMargin), height);
}

const std::vector<QuoteChanges::Change>* NoteCardDelegate::quoteChangesOf(const QModelIndex& index) const
{
    // Most calls should end here, as this runs for every height, hit test and paint. For the same
    // reason the id is checked below before the HTML is fetched through its role.
    if (!quoteChanges_ || quoteChanges_->isEmpty() || !index.isValid())
        return nullptr;
    if (const NoteEntry* e = entryOf(index))
        return quoteChanges_->changesOf(e->id, e->html());
    const QString id = index.data(NotesListModel::IdRole).toString();
    return quoteChanges_->holds(id) ? quoteChanges_->changesOf(id, index.data(NotesListModel::HtmlRole).toString()) : nullptr;
}

int NoteCardDelegate::quoteStripHeight(const QModelIndex& index) const
{
    return quoteChangesOf(index) ? NoteCardQuoteStrip::height(view_->font()) + kRowGap : 0;
}

// Between the text and the buttons.
QRect NoteCardDelegate::quoteStripInCard(const QRect& card) const
{
    const int height = NoteCardQuoteStrip::height(view_->font());
    // Counted from the card's bottom, as the buttons are. On a card from y 0 to 200 the strip ends
    // at 200 - 6 - 36 - 4 = 154, and quoteStripHeight() has reserved its height plus one gap.
    const int bottom = card.bottom() + 1 - kPadBottom - kButtonHeight - kRowGap;
    return QRect(card.left() + kPadH / 2, bottom - height, card.width() - kPadH, height);
}

QRect NoteCardDelegate::takeQuoteRect(const QRect& item, const QModelIndex& index) const
{
    if (!quoteChangesOf(index))
        return {};
    return NoteCardQuoteStrip::buttonRect(quoteStripInCard(cardRect(item, index)), view_->font());
}

// The width of each button on a card `cardWidth` wide: every label when
// the row has room for them all; else "Veröffentlichen …" alone as its icon;
// else every button as its icon (the tooltip names it), so that no two
// buttons ever lie over each other.
std::array<int, 4> NoteCardDelegate::buttonWidthsFor(int cardWidth) const
{
    std::array<int, 4> widths = buttonWidths_;
    const auto fits = [&]() {
        // With labels of 120, 100 and 130 the three right-hand buttons need 350 + 24 + 16 = 390,
        // and a fourth of 160 makes 550. A card 500 wide then shrinks only the fourth to 42 (432
        // in all); one of 400 shows four icons.
        const int compose = composeVisible_ ? widths[3] : 0;
        return cardWidth >= widths[0] + widths[1] + widths[2] + 3 * kButtonSpacing + 2 * kButtonEnd + compose;
    };
    if (fits())
        return widths;
    widths[3] = iconButtonWidth_;
    if (fits())
        return widths;
    widths.fill(iconButtonWidth_);
    return widths;
}

QRect NoteCardDelegate::buttonRectInCard(const QRect& card, Button button) const
{
    const int top = card.bottom() + 1 - kPadBottom - kButtonHeight;
    const std::array<int, 4> widths = buttonWidthsFor(card.width());
    if (button == Button::Compose) {
        if (!composeVisible_)
            return {};
        // At the start of the row.
        return QRect(card.left() + kButtonEnd, top, widths[3], kButtonHeight);
    }
    // Walks in from the right edge past the buttons that stand further right. With the edge at 500
    // and widths of 120, 100 and 130, the start is 492; un-Publish takes off 138 and Publish 108,
    // so Remove spans 126 to 246.
    int right = card.right() + 1 - kButtonEnd;
    for (int b = 2; b > int(button); --b)
        right -= widths[std::size_t(b)] + kButtonSpacing;
    const int width = widths[std::size_t(button)];
    return QRect(right - width, top, width, kButtonHeight);
}

QRect NoteCardDelegate::buttonRect(const QRect& item, const QModelIndex& index, Button button) const
{
    return buttonRectInCard(cardRect(item, index), button);
}

// The centre of a link in the coordinates of `item`, the reverse of the conversion in hitTest(). A
// link without a rectangle gives a null point, which callers have to tell from a real place.
QPoint NoteCardDelegate::linkPoint(const QRect& item, const QModelIndex& index, int link) const
{
    const NoteCard* c = card(index);
    if (!c)
        return {};
    const QRectF text = c->linkRect(link);
    if (text.isEmpty())
        return {};
    const QRect rect = cardRect(item, index);
    return (text.center() + QPointF(rect.topLeft()) + QPointF(kPadH, kPadTop)).toPoint();
}

// Tests from the most specific part to the least: strip button, buttons, chips, links, and the
// bare card if none matches. A point in the margin or the gap between cards keeps the default Hit.
NoteCardDelegate::Hit NoteCardDelegate::hitTest(const QRect& item, const QModelIndex& index, const QPoint& pos) const
{
    Hit hit;
    if (!index.isValid())
        return hit;
    const QRect rect = cardRect(item, index);
    if (!rect.contains(pos))
        return hit;
    hit.kind = Hit::Kind::Card;
    if (quoteChangesOf(index) && takeQuoteRect(item, index).contains(pos)) {
        hit.kind = Hit::Kind::TakeQuote;
        return hit;
    }
    for (int b = 0; b < buttonCount(); ++b) {
        if (buttonRectInCard(rect, Button(b)).contains(pos)) {
            hit.kind = Hit::Kind::Button;
            hit.index = b;
            return hit;
        }
    }
    if (const int chip = noteCardChipAt(chipsOf(rect, index), pos); chip >= 0) {
        hit.kind = Hit::Kind::Chip;
        hit.index = chip;
        return hit;
    }
    const NoteCard* c = card(index);
    const QPointF textPos = QPointF(pos - rect.topLeft()) - QPointF(kPadH, kPadTop);
    // Without this bound, points beside or below the text, such as those in the button row, would
    // be passed to linkAt() too. The card can't be null here, since the index was found valid
    // above.
    if (textPos.y() >= 0 && textPos.y() < c->textHeight()) {
        const int link = c->linkAt(textPos);
        if (link >= 0) {
            hit.kind = Hit::Kind::Link;
            hit.index = link;
        }
    }
    return hit;
}

// Only records the state; the caller has to repaint the old and the new row. The same goes for
// setPressed().
void NoteCardDelegate::setHover(const QModelIndex& index, const Hit& hit)
{
    hoverIndex_ = index;
    hover_ = hit;
}

void NoteCardDelegate::setPressed(const QModelIndex& index, const Hit& hit)
{
    pressedIndex_ = index;
    pressed_ = hit;
}

void NoteCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Comes before cardRect() for a reason: laying out the card stores its exact height, so the
    // rectangle below is computed from that and not from an estimate.
    const NoteCard* c = card(index);
    if (!c)
        return;
    const QRect rect = cardRect(option.rect, index);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    // A slight shadow below, then the card. The shadow shows along the
    // bottom edge only (every card colour is opaque): the card's shape
    // there, a pixel lower, so that its area is not blended in whole.
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect), kCardRadius, kCardRadius);
    const int band = std::min(rect.height(), 2 * kCardRadius);
    QPainterPath shadow;
    shadow.addRoundedRect(QRectF(rect.left(), rect.bottom() + 1 - band, rect.width(), band), kCardRadius, kCardRadius);
    painter->fillPath(shadow.translated(0, 1), QColor(0, 0, 0, 28));
    const LookColors& look = AppTheme::colors();
    painter->fillPath(shape, look.card);
    if (look.cardBorder.isValid())
        painter->strokePath(shape, QPen(look.cardBorder, 1));
    // The current card of a focused list: a ring in the link colour (a
    // reading look's focus colour).
    if ((option.state & QStyle::State_HasFocus) && view_->hasFocus()) {
        // The path is inset by half the pen's width, so the whole ring stays within the card's
        // edge.
        QPainterPath ring;
        ring.addRoundedRect(QRectF(rect).adjusted(kFocusWidth / 2.0, kFocusWidth / 2.0, -kFocusWidth / 2.0,
                                                  -kFocusWidth / 2.0),
                            kCardRadius, kCardRadius);
        painter->strokePath(ring, QPen(AppTheme::readingLook() ? look.focusMark : look.link, kFocusWidth));
    }

    const QPoint textOrigin(rect.left() + kPadH, rect.top() + kPadTop);
    // The shift to the text's origin must not reach the strip, buttons and chips, which are drawn
    // in the item's coordinates.
    painter->save();
    painter->translate(textOrigin);
    c->paintText(*painter, QRectF(0, 0, c->textWidth(), c->textHeight()));
    painter->restore();

    if (const std::vector<QuoteChanges::Change>* changes = quoteChangesOf(index)) {
        const auto on = [&](const QPersistentModelIndex& at, const Hit& hit) {
            return at == index && hit.kind == Hit::Kind::TakeQuote;
        };
        NoteCardQuoteStrip::paint(*painter, quoteStripInCard(rect), view_->font(), *changes, on(hoverIndex_, hover_),
                                  on(pressedIndex_, pressed_));
    }

    painter->setFont(buttonFont_);
    for (int b = 0; b < buttonCount(); ++b) {
        const Button button = Button(b);
        const QRect r = buttonRectInCard(rect, button);
        const QColor color = colors_[std::size_t(b)];
        const bool hovered = hoverIndex_ == index && hover_.kind == Hit::Kind::Button && hover_.index == b;
        const bool pressed = pressedIndex_ == index && pressed_.kind == Hit::Kind::Button && pressed_.index == b;
        if (hovered || pressed) {
            QColor overlay = color;
            // Pressed wins over hovered: alpha 41 of 255 against 20, in the button's own colour.
            overlay.setAlpha(pressed ? 0x29 : 0x14);
            painter->setPen(Qt::NoPen);
            painter->setBrush(overlay);
            painter->drawRoundedRect(r, 4, 4);
        }
        const QRect icon(r.left() + kButtonPadStart, r.center().y() - kIconSize / 2 + 1, kIconSize, kIconSize);
        icons_[std::size_t(b)].paint(painter, icon);
        // buttonWidthsFor() gives either the full width or the icon's, so a narrower button is one
        // without room for its label.
        if (r.width() < buttonWidths_[std::size_t(b)])
            continue;   // the icon alone
        painter->setPen(color);
        const QRect label(icon.right() + 1 + kButtonIconGap, r.top(), r.right() - icon.right() - kButtonIconGap,
                          r.height());
        painter->drawText(label, Qt::AlignLeft | Qt::AlignVCenter, buttonText(button));
    }
    const bool chipHovered = hoverIndex_ == index && hover_.kind == Hit::Kind::Chip;
    // The chips use the painter's font, still buttonFont_ from above, which chipsOf() measured
    // them with. Setting another font in between would make the texts overrun their boxes.
    paintNoteCardChips(*painter, chipsOf(rect, index), tagColors_, look, chipHovered ? hover_.index : -1);
    painter->restore();
}

void NoteCardDelegate::setTagColors(const TagColors* colors)
{
    tagColors_ = colors;
}

std::vector<NoteCardChip> NoteCardDelegate::chipsOf(const QRect& card, const QModelIndex& index) const
{
    const NoteEntry* entry = entryOf(index);
    if (!entry)
        entry = noteEntryAt(index);
    // Spares the tag search and the layout for a note that has neither stored tags nor a # in its
    // comment.
    if (!entry || (entry->tags.isEmpty() && !entry->comment.contains(u'#')))
        return {};
    const QRect first = buttonRectInCard(card, Button::Remove);
    const int left = composeVisible_ ? buttonRectInCard(card, Button::Compose).right() + 1 + kButtonSpacing
                                     : card.left() + kButtonEnd;
    // The space between the Compose button, or the card's edge, and Remove. If Remove starts at
    // 126 on a card from 0 and Compose is hidden, the row runs from 8 and is 110 wide. On a narrow
    // card the width can drop to zero or below, and then no chips are laid out.
    const QRect row(left, first.top(), first.left() - kButtonSpacing - left, first.height());
    return layoutNoteCardChips(tagsOf(*entry), row, QFontMetrics(buttonFont_));
}

QString NoteCardDelegate::chipTag(const QRect& item, const QModelIndex& index, int chip) const
{
    // Lays the chips out again as hitTest() did, so an index from there fits as long as the entry
    // and the card's width are unchanged. An index out of range gives an empty string, as does the
    // "+N".
    const std::vector<NoteCardChip> chips = chipsOf(cardRect(item, index), index);
    return chip >= 0 && std::size_t(chip) < chips.size() ? chips[std::size_t(chip)].tag : QString();
}

} // namespace kestrova
