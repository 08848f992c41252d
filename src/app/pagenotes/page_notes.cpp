/*
 * Finds the quotes of a page's notes in the page's text and keeps their status and boxes in
 * quotes_. A pass runs from scheduleMarks through applyMarks, anchorIn and placed to finish, with
 * script answers arriving asynchronously in between. generation_ rises with each new page and each
 * pass, so the answers of an older pass are dropped. A layout change only measures the placed
 * ranges again, unless the answer no longer fits the list; scrolling only updates scroll_. Pointer
 * lookup and stepping between marks work on that same list, and selected text can be taken into
 * the note as a new quote.
 */
#include "app/pagenotes/page_notes.h"

#include "app/browser/browser_state.h"
#include "app/pagenotes/page_marks_script.h"
#include "app/services/web_view_controller.h"
#include "app/services/text_controller.h"
#include "core/anchor/quote_context.h"
#include "core/config/debug_log.h"
#include "core/notes/note_quotes.h"
#include "core/notes/page_address.h"
#include "core/notes/page_index.h"
#include "core/notes/quote_contexts.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>

namespace kestrova {

namespace {

// Passes retried when the page changed between reading its text and
// measuring the places found in it.
constexpr int kMaxRetries = 3;

// Milliseconds on a clock that starts with the first call, so only differences between two results
// mean anything.
double nowMs()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return double(clock.nsecsElapsed()) / 1e6;
}

// The boxes of one place as the page measured them: four finite numbers
// each, of sane size; anything else is dropped.
std::vector<QRectF> boxesFrom(const QVariant& value)
{
    std::vector<QRectF> boxes;
    const QVariantList list = value.toList();
    for (const QVariant& item : list) {
        if (boxes.size() >= std::size_t(PageNotes::kMaxBoxesPerQuote))
            break;
        const QVariantList b = item.toList();
        if (b.size() != 4)
            continue;
        // The loop ends at the first bad number, and the size test below is then skipped, so no
        // unset element of v is read.
        double v[4];
        bool ok = true;
        for (int i = 0; i < 4 && ok; ++i) {
            v[i] = b[i].toDouble(&ok);
            ok = ok && std::isfinite(v[i]) && std::abs(v[i]) < 1e7;
        }
        if (ok && v[2] > 0 && v[3] > 0)
            boxes.emplace_back(v[0], v[1], v[2], v[3]);
    }
    return boxes;
}

} // namespace

// The view is not connected here but in connectView, once the browser has one to give.
PageNotes::PageNotes(NoteEntrySource* entries, BrowserState* browser, TextController* noteText, QObject* parent)
    : QObject(parent)
    , entries_(entries)
    , browser_(browser)
    , noteText_(noteText)
    , index_(new PageIndex(entries, this))
    , changes_(new QuoteChanges(this))
    , remeasure_(new QTimer(this))
    , scrollPoll_(new QTimer(this))
{
    // Each layoutChanged restarts this timer, so a run of layout changes leads to one measurement,
    // 150 ms after the last of them.
    remeasure_->setSingleShot(true);
    remeasure_->setInterval(150);
    connect(remeasure_, &QTimer::timeout, this, &PageNotes::measureAgain);
    scrollPoll_->setInterval(50);
    connect(scrollPoll_, &QTimer::timeout, this, [this]() {
        // The tick that brings the count to zero stops the timer but still reads, so a count of 12
        // gives twelve timed reads over 600 ms.
        if (--scrollReads_ <= 0)
            scrollPoll_->stop();
        readScroll();
    });
    connect(index_, &PageIndex::changed, this, &PageNotes::onIndexChanged);
    connect(browser_, &BrowserState::pageStarted, this, &PageNotes::onPageStarted);
    connect(browser_, &BrowserState::pageFinished, this, &PageNotes::onPageFinished);
}

PageNotes::~PageNotes() = default;

NoteEntryList PageNotes::entries() const
{
    return key_.isEmpty() ? NoteEntryList() : index_->entries(key_);
}

// The quotes keep their list order, and a quote that stands twice in the same note is returned
// once. Two entries with equal HTML count as the same note here.
std::vector<PageNotes::Quote> PageNotes::missingQuotes() const
{
    std::vector<Quote> missing;
    for (const Quote& q : quotes_) {
        const bool listed = std::any_of(missing.begin(), missing.end(), [&](const Quote& m) {
            return m.text == q.text && m.entry.html() == q.entry.html();
        });
        if (!q.placed() && !listed)
            missing.push_back(q);
    }
    return missing;
}

// taken_ is filled by contextTaken as the page answers, so a quote taken a moment ago may not have
// its context in the result yet.
QString PageNotes::quoteContextsFor(const QString& note) const
{
    return quoteContextsValue(contextsForNote(taken_, note));
}

// Called at each page start and each pass, because the browser's controller can appear or be
// replaced later. The comparison with view_ keeps the same view from being connected twice, which
// would handle each pointer event twice.
void PageNotes::connectView()
{
    WebViewController* view = browser_->webViewController();
    if (!view || view == view_)
        return;
    view_ = view;
    connect(view, &WebViewController::pointerMoved, this, [this](const QPointF& pos) { pointerAt(pos, false); });
    connect(view, &WebViewController::pointerClicked, this, [this](const QPointF& pos) { pointerAt(pos, true); });
    // A click on a mark shows its note and never reaches the page: a link
    // under the marked words is not followed.
    view->setClickCatcher([self = QPointer<PageNotes>(this)](const QPointF& pos) { return self && self->markAt(pos) >= 0; });
    connect(view, &WebViewController::layoutChanged, remeasure_, qOverload<>(&QTimer::start));
    // Scrolling moves the boxes on the screen, not in the document: the
    // scroll position is read for a moment after each sign of it (the
    // engine scrolls smoothly, and does not always report where to).
    connect(view, &WebViewController::viewportMoved, this, &PageNotes::followScroll);
}

// Every sign of scrolling refills the count of reads, so polling goes on until 600 ms after the
// last one. The immediate read happens only when polling was idle; otherwise the next tick is at
// most 50 ms away.
void PageNotes::followScroll()
{
    scrollReads_ = 12;
    if (!scrollPoll_->isActive()) {
        readScroll();
        scrollPoll_->start();
    }
}

void PageNotes::onPageStarted(const QString& url)
{
    connectView();
    // Compared before key_ is overwritten below. Loading an address with the same key again keeps
    // the contexts taken so far, since they still belong to this page.
    if (kestrova::pageKey(url) != key_)
        taken_.clear();
    address_ = url;
    key_ = kestrova::pageKey(url);
    finished_ = false;
    marksCurrent_ = false;
    hovered_ = -1;
    lastMarkStart_ = -1;
    lastMarkKey_ = {};
    // Answers still on their way from the previous page now carry an old number and are ignored by
    // anchorIn, placed and measureAgain.
    ++generation_;
    quotes_.clear();
    changes_->setChanges({});
    scroll_ = QPointF();
    // The count comes from the index and is known at once; the marks have to wait for
    // onPageFinished.
    count_ = index_->count(key_);
    Q_EMIT pageChanged(url);
    Q_EMIT countChanged(count_);
    Q_EMIT boxesChanged();
}

void PageNotes::onPageFinished()
{
    finished_ = true;
    retries_ = 0;
    scheduleMarks();
}

// The count is announced only when it differs, but the marks are searched again even at an equal
// count, as a note's text may have changed.
void PageNotes::onIndexChanged()
{
    const int count = key_.isEmpty() ? 0 : index_->count(key_);
    if (count != count_) {
        count_ = count;
        Q_EMIT countChanged(count_);
    }
    // Marks follow every change of the list while the page is shown.
    if (finished_) {
        retries_ = 0;
        scheduleMarks();
    }
}

void PageNotes::scheduleMarks()
{
    // Cleared at once, not when the pass starts, so that measureAgain leaves the old list alone in
    // the meantime.
    marksCurrent_ = false;
    if (marksScheduled_)
        return;
    marksScheduled_ = true;
    // One pass for a burst of changes.
    QTimer::singleShot(0, this, [this]() {
        marksScheduled_ = false;
        applyMarks();
    });
}

// Starts a pass with a fresh list of quotes, built from the notes of the current page. The list
// travels through the script callbacks and replaces quotes_ only in finish, so the old marks stay
// visible until the new ones are ready.
void PageNotes::applyMarks()
{
    connectView();
    std::vector<Quote> quotes;
    for (const NoteEntry& entry : entries()) {
        // Counts the quotes within one note from 0. Together with the note's id it identifies a
        // quote across passes, which goToNextMark and the list of changes depend on.
        int number = 0;
        for (QuoteSelector& s : quoteSelectorsOf(entry)) {
            Quote q;
            q.text = s.exact;
            q.entry = entry;
            q.number = number++;
            // The selector is moved last, because s.exact has to be copied into the text first.
            q.kept = std::move(s);
            quotes.push_back(std::move(q));
        }
    }
    const quint64 generation = ++generation_;
    const double start = nowMs();
    // Without a view or quotes there is nothing to ask the page, so finish is called directly and
    // empties or replaces the old list in the same turn.
    if (!view_ || quotes.empty()) {
        if (view_)
            view_->runAppScript(clearMarksScript());
        finish(std::move(quotes), start);
        return;
    }
    QPointer<PageNotes> self(this);
    view_->runAppScript(readPageTextScript(kMaxPageText),
                        [self, quotes = std::move(quotes), generation](const QVariant& text) mutable {
                            if (self)
                                self->anchorIn(text, std::move(quotes), generation);
                        });
}

void PageNotes::anchorIn(const QVariant& text, std::vector<Quote> quotes, quint64 generation)
{
    // A later pass or another page has come since: this answer is stale.
    if (generation != generation_)
        return;
    // Measured from here, so the time reported for a full pass covers anchoring and placing but
    // not the wait for the page's text.
    const double start = nowMs();
    // A null answer, as for a text over the limit, becomes an empty page, and the quotes still run
    // through to finish with a status.
    const QString page = text.typeId() == QMetaType::QString ? text.toString().left(kMaxPageText) : QString();
    std::vector<QuoteSelector> selectors;
    for (const Quote& q : quotes)
        selectors.push_back(q.kept);
    const FoldedText folded(page);
    const std::vector<Anchor> anchors = anchorQuotes(folded, selectors);
    std::vector<std::pair<qsizetype, qsizetype>> places;
    for (std::size_t i = 0; i < quotes.size(); ++i) {
        const Anchor& a = anchors[i];
        quotes[i].status = a.status;
        if (a.status != AnchorStatus::orphan) {
            // The end is exclusive: an anchor from 120 to 131 takes 11 characters. simplified()
            // then turns line breaks and runs of spaces into single spaces.
            quotes[i].found = page.mid(a.start, a.end - a.start).simplified();
            quotes[i].before = contextBefore(page, a.start);
            quotes[i].after = contextAfter(page, a.end);
            quotes[i].start = a.start;
        }
        // Orphans are added too, so that item i of the page's answer belongs to quote i.
        places.emplace_back(a.start, a.end);
    }
    QPointer<PageNotes> self(this);
    view_->runAppScript(placeMarksScript(places), [self, quotes = std::move(quotes), generation, start](const QVariant& r) mutable {
        if (self)
            self->placed(r, std::move(quotes), generation, start);
    });
}

// Takes the page's boxes if there is one list for each quote. A null answer starts the whole pass
// again up to three times, so a page that keeps changing sees four passes at most; after that the
// quotes are kept with their status but without boxes. retries_ is reset by the events that ask
// for a pass, not by scheduleMarks, or the limit would never be reached.
void PageNotes::placed(const QVariant& result, std::vector<Quote> quotes, quint64 generation, double startMs)
{
    if (generation != generation_)
        return;
    const QVariantList boxes = result.toList();
    if (boxes.size() != qsizetype(quotes.size())) {
        // The page changed while its text was read: anchor in its new text.
        if (result.isNull() && retries_ < kMaxRetries) {
            ++retries_;
            scheduleMarks();
            return;
        }
        debugLog(QStringLiteral("Markierungen: unerwartete Antwort der Seite"));
    } else {
        for (std::size_t i = 0; i < quotes.size(); ++i)
            quotes[i].boxes = boxesFrom(boxes[qsizetype(i)]);
    }
    finish(std::move(quotes), startMs);
}

void PageNotes::finish(std::vector<Quote> quotes, double startMs)
{
    lastMs_ = nowMs() - startMs;
    marksCurrent_ = true;
    // The index pointed into the old list and would outline an unrelated quote in the new one.
    hovered_ = -1;
    quotes_ = std::move(quotes);
    readScroll();
    if (!quotes_.empty()) {
        // Indexed by the numeric value of AnchorStatus, so the array must grow with that enum.
        int counts[4] = {0, 0, 0, 0};
        for (const Quote& q : quotes_)
            ++counts[int(q.status)];
        // Counts only: a quote's text never goes to the log.
        debugLog(QStringLiteral("Markierungen: %1 genau, %2 verschoben, %3 geändert, %4 nicht gefunden")
                     .arg(counts[int(AnchorStatus::exact)])
                     .arg(counts[int(AnchorStatus::moved)])
                     .arg(counts[int(AnchorStatus::changed)])
                     .arg(counts[int(AnchorStatus::orphan)]));
    }
    // Only changed quotes are reported, grouped by note id. The HTML is stored beside them as it
    // was when the quotes were read, and the number tells which quote of the note is meant.
    QHash<QString, QuoteChanges::OfNote> changes;
    for (const Quote& q : quotes_) {
        if (q.status != AnchorStatus::changed)
            continue;
        QuoteChanges::OfNote& note = changes[q.entry.id];
        note.html = q.entry.html().toString();
        note.changes.push_back({q.number, q.text, {q.found, q.before, q.after, q.start}});
    }
    changes_->setChanges(std::move(changes));
    Q_EMIT marksApplied();
    Q_EMIT boxesChanged();
}

// Refreshes the boxes without reading the text again. It does not raise generation_, so a new pass
// overrides it and never the other way round.
void PageNotes::measureAgain()
{
    // While a pass is pending its own measurement will follow, so this one would be wasted.
    if (!view_ || quotes_.empty() || !marksCurrent_)
        return;
    const quint64 generation = generation_;
    QPointer<PageNotes> self(this);
    view_->runAppScript(measureMarksScript(), [self, generation](const QVariant& result) {
        // An equal generation also means that quotes_ is still the list these boxes were measured
        // for, so matching them by index below holds.
        if (!self || generation != self->generation_)
            return;
        const QVariantList boxes = result.toList();
        if (boxes.size() != qsizetype(self->quotes_.size())) {
            // The page's text changed: find the quotes in it again.
            self->retries_ = 0;
            self->scheduleMarks();
            return;
        }
        for (std::size_t i = 0; i < self->quotes_.size(); ++i)
            self->quotes_[i].boxes = boxesFrom(boxes[qsizetype(i)]);
        Q_EMIT self->boxesChanged();
    });
}

void PageNotes::readScroll()
{
    // One read at a time: if the page answers more slowly than the timer ticks, the extra ticks
    // are skipped instead of queueing scripts.
    if (!view_ || readingScroll_)
        return;
    readingScroll_ = true;
    QPointer<PageNotes> self(this);
    view_->runAppScript(scrollScript(), [self](const QVariant& result) {
        if (!self)
            return;
        // Reset before the answer is checked, since an early return on a malformed answer would
        // otherwise block all later reads.
        self->readingScroll_ = false;
        const QVariantList xy = result.toList();
        if (xy.size() != 2)
            return;
        bool okX = false, okY = false;
        const double x = xy[0].toDouble(&okX), y = xy[1].toDouble(&okY);
        if (!okX || !okY || !std::isfinite(x) || !std::isfinite(y) || std::abs(x) > 1e7 || std::abs(y) > 1e7)
            return;
        // Reads that find the page at rest emit nothing, so polling causes no needless repaints.
        if (QPointF(x, y) != self->scroll_) {
            self->scroll_ = QPointF(x, y);
            Q_EMIT self->boxesChanged();
        }
    });
}

// Returns the index of the first quote in list order with a box under the pointer, or -1. With
// scroll_ at (0, 500), the pointer at (30, 40) becomes (30, 540) and hits a box at (20, 530) of
// size 100 x 18. Where marks overlap, the earlier quote wins.
int PageNotes::markAt(const QPointF& pos) const
{
    // The pointer in the viewport, the boxes in the document.
    const QPointF at = pos + scroll_;
    for (std::size_t q = 0; q < quotes_.size(); ++q) {
        for (const QRectF& box : quotes_[q].boxes) {
            if (box.contains(at))
                return int(q);
        }
    }
    return -1;
}

// List order follows the notes, not the page, so the indexes are sorted by where the quotes start.
// The stable sort keeps list order for quotes with the same start, which makes stepping through
// them repeatable.
std::vector<int> PageNotes::marksInOrder() const
{
    std::vector<int> marks;
    for (std::size_t q = 0; q < quotes_.size(); ++q) {
        if (quotes_[q].placed() && !quotes_[q].boxes.empty())
            marks.push_back(int(q));
    }
    std::stable_sort(marks.begin(), marks.end(),
                     [this](int a, int b) { return quotes_[std::size_t(a)].start < quotes_[std::size_t(b)].start; });
    return marks;
}

// Only the sign of `step` counts: above zero goes forward, anything else back, by one mark each
// time and round at the ends.
int PageNotes::goToNextMark(int step)
{
    const std::vector<int> marks = marksInOrder();
    if (marks.empty())
        return -1;
    const auto startOf = [this](int quote) { return quotes_[std::size_t(quote)].start; };
    const auto keyOf = [this](int quote) {
        const Quote& q = quotes_[std::size_t(quote)];
        return std::make_pair(q.entry.id, q.number);
    };
    // Used as it is when no mark has been visited on this page.
    int quote = step > 0 ? marks.front() : marks.back();
    // From the mark gone to last, found again by its note and number (a new
    // pass may have put it elsewhere in the list), else by where it stood.
    const auto last = std::find_if(marks.begin(), marks.end(), [&](int q) { return keyOf(q) == lastMarkKey_; });
    if (last != marks.end()) {
        const qsizetype at = last - marks.begin(), n = qsizetype(marks.size());
        // Adding n - 1 steps back without a negative remainder: with three marks, going back from
        // 0 gives (0 + 2) % 3 = 2, and going forward from 2 gives 0.
        quote = marks[std::size_t((at + (step > 0 ? 1 : n - 1)) % n)];
    } else if (lastMarkStart_ >= 0) {
        // The last mark is gone, for instance with its note. Having stood at 500 among marks at
        // 120, 480 and 900, it leads forward to 900 and back to 480; with none on that side the
        // search goes round to the other end.
        if (step > 0) {
            const auto after = std::find_if(marks.begin(), marks.end(), [&](int q) { return startOf(q) > lastMarkStart_; });
            quote = after != marks.end() ? *after : marks.front();
        } else {
            const auto before =
                std::find_if(marks.rbegin(), marks.rend(), [&](int q) { return startOf(q) < lastMarkStart_; });
            quote = before != marks.rend() ? *before : marks.back();
        }
    }
    return goToMark(quote) ? quote : -1;
}

// Returns false, with nothing changed, when the quote has no box to scroll to. Vertically, a box
// at 1200 in a window 900 high scrolls the page to 900. Horizontally the page moves only if the
// box starts left of the view or beyond a point 40 pixels short of its right edge.
bool PageNotes::goToMark(int quote)
{
    if (!view_ || quote < 0 || quote >= int(quotes_.size()) || quotes_[std::size_t(quote)].boxes.empty())
        return false;
    // Start and key are both stored: the key finds the mark after a new pass, and the start stands
    // in if the quote no longer exists.
    lastMarkStart_ = quotes_[std::size_t(quote)].start;
    lastMarkKey_ = {quotes_[std::size_t(quote)].entry.id, quotes_[std::size_t(quote)].number};
    // The mark's first line a third down the view, where the eye looks.
    const QRectF first = quotes_[std::size_t(quote)].boxes.front();
    // untranslated: script code
    view_->runAppScript(QStringLiteral("window.scrollTo(%1 < window.scrollX || %1 > window.scrollX + innerWidth - 40"
                                       " ? Math.max(0, %1 - 20) : window.scrollX, Math.max(0, %2 - innerHeight / 3));")
                            .arg(first.left())
                            .arg(first.top()));
    // Started by hand, so that scroll_ follows this jump even if the engine does not report it.
    followScroll();
    if (hovered_ != quote) {
        hovered_ = quote;
        Q_EMIT boxesChanged();
    }
    Q_EMIT markShown(quote);
    return true;
}

void PageNotes::pointerAt(const QPointF& pos, bool clicked)
{
    if (!view_)
        return;
    const int hit = markAt(pos);
    // Moving within one mark announces its note once, while each click announces it again. Leaving
    // a mark emits no noteShown, only the repaint below.
    if (hit >= 0 && (clicked || hit != hovered_))
        Q_EMIT noteShown(quotes_[std::size_t(hit)].entry, clicked);
    if (hit != hovered_) {
        hovered_ = hit;
        Q_EMIT boxesChanged();
    }
}

// Returns true as soon as the quote stands in the note. Its context arrives later through
// contextTaken and may fail to come without the quote being lost.
bool PageNotes::takeQuote()
{
    WebViewController* view = browser_->webViewController();
    if (!view)
        return false;
    const QString line = quoteLineOf(QStringView(view->selectedText()).left(kMaxSelectionRead));
    if (line.isEmpty())
        return false;
    // A quote after a save starts the next note.
    QString note = isSavedNote_ && isSavedNote_(noteText_->text()) ? QString() : noteText_->text();
    // Trailing line breaks are dropped so that exactly one separates the old text from the quote:
    // "Idea", two breaks and a quote become "Idea", the quote and an empty line.
    while (note.endsWith(u'\n'))
        note.chop(1);
    // The quote on a line of its own, and the next line free for the remark.
    noteText_->setText((note.isEmpty() ? line : note + u'\n' + line) + u'\n');
    // Its context, from the page's text where the selection starts.
    const quint64 generation = generation_;
    QPointer<PageNotes> self(this);
    // Taken from the finished quote line, not from the raw selection, so the context is looked up
    // for the text that the note really contains.
    const QString quote = quoteTextOf(line);
    view->runAppScript(selectionInTextScript(kMaxPageText), [self, quote, generation](const QVariant& result) {
        if (self)
            self->contextTaken(result, quote, generation);
    });
    return true;
}

void PageNotes::contextTaken(const QVariant& result, const QString& quote, quint64 generation)
{
    // Another page by now: the context would be that page's.
    if (generation != generation_ && !finished_)
        return;
    const QVariantMap map = result.toMap();
    const QVariant text = map.value(QStringLiteral("text"));
    // No text came, for example because the page is over the limit; the quote then stays in the
    // note without a context.
    if (text.typeId() != QMetaType::QString)
        return;
    bool ok = false;
    // The script answers -1 when the selection is not in the text; a missing or unreadable number
    // is turned into the same -1 below.
    const qsizetype near = map.value(QStringLiteral("start")).toLongLong(&ok);
    // The quote's text as the browser gave it, placed in the page's text:
    // a selection the page moved meanwhile only gives a hint of where.
    if (const std::optional<QuoteSelector> s = quoteInPage(text.toString().left(kMaxPageText), quote, ok ? near : -1))
        taken_.push_back(*s);
}

} // namespace kestrova
