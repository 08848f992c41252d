#pragma once
// The notes of the page the browser tab shows: how many there are, which
// they are (newest first), and where their quotes stand in the page.
//
// Depends on (never owned): the entry source (the notes store's list), the
// browser state (page starts and ends, its web view) and the note field's
// text controller. It owns the page index over the entries.
//
// Contract:
//   - A page start makes its address the current page: count() and
//     entries() answer for it at once and follow every change of the list.
//   - Once the page has finished loading, and again after every change of
//     the list while it is shown, the page's text is read (in the app's own
//     script world, changing nothing in the page), every quote of its notes
//     is anchored in it by the core (quote_anchor.h), and the places found
//     are measured there; quotes() tells each quote's state and boxes,
//     marksApplied() each such pass, and the debug log one line of counts.
//     A change of the page's layout measures the places again
//     (boxesChanged()); a change of its text anchors them again. The
//     quotes found in other words are told to quoteChanges().
//   - The pointer over a box is told as noteShown(entry, false), a click on
//     one as noteShown(entry, true); hovered() is that quote. A click on a
//     box never reaches the page (no link under it is followed).
//   - goToNextMark() and goToMark() move the page from mark to mark (the
//     keys F8 and Shift+F8 and the panel's list of marks).
//   - takeQuote() puts the page's selection (as the browser held it when
//     the key combination or the context menu began) into the note field as
//     a quote line, and keeps its context for the note saved next
//     (quoteContextsFor()); when the field holds the note saved last, the
//     quote line replaces it.
//   - Whatever comes back from the page is checked for its type and size
//     before it is used.
#include "app/notes/quote_changes.h"
#include "app/services/web_view_controller.h"
#include "core/anchor/quote_anchor.h"
#include "core/notes/note_entry.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QTimer;

namespace kestrova {

class BrowserState;
class PageIndex;
class TextController;

class PageNotes : public QObject {
    Q_OBJECT
public:
    // The longest selection read from the page before it is made a quote.
    static constexpr qsizetype kMaxSelectionRead = 20000;
    // The longest page text anchored in (longer pages get no marks).
    static constexpr qsizetype kMaxPageText = 16 * 1024 * 1024;
    // The most boxes taken per quote.
    static constexpr int kMaxBoxesPerQuote = 2000;

    struct Quote {
        QString text;          // the quote as the note holds it
        NoteEntry entry;       // the note it belongs to
        int number = 0;        // which of the note's quotes (quotesOf) it is
        QuoteSelector kept;    // the context kept with it (may be empty)
        AnchorStatus status = AnchorStatus::orphan;
        QString found;         // the page's wording where it was placed
        QString before, after; // the page's text around that place
        qsizetype start = -1;  // where the place starts in the page's text
        std::vector<QRectF> boxes; // CSS pixels of the document
        bool placed() const { return status != AnchorStatus::orphan; }
    };

    PageNotes(NoteEntrySource* entries, BrowserState* browser, TextController* noteText, QObject* parent = nullptr);
    ~PageNotes() override;

    PageIndex* index() const { return index_; }
    WebViewController* view() const { return view_; }
    // The page shown (its address as reported at its start) and its key.
    const QString& address() const { return address_; }
    const QString& pageKey() const { return key_; }
    int count() const { return count_; }
    // The page's notes, newest first.
    NoteEntryList entries() const;
    // The quotes of the page's notes as last anchored.
    const std::vector<Quote>& quotes() const { return quotes_; }
    // The orphans, each quote of each note once.
    std::vector<Quote> missingQuotes() const;
    // The quotes found in other words, by note, as the cards show them.
    QuoteChanges* quoteChanges() const { return changes_; }
    // Where the page is scrolled to (CSS pixels), as last read.
    QPointF scrollPosition() const { return scroll_; }
    // The quote under the pointer, -1 for none.
    int hovered() const { return hovered_; }
    // The quote marked at `pos` (CSS pixels in the viewport), -1 for none.
    int markAt(const QPointF& pos) const;
    // The marks in the page's order: the quotes (indexes into quotes())
    // placed and shown, by where they stand in the page's text.
    std::vector<int> marksInOrder() const;
    // Goes to the mark after (step 1) or before (step -1) the one gone to
    // last, round the page's end; the first (or last) when none was. Then
    // as goToMark. -1 when the page has no mark.
    int goToNextMark(int step);
    // Scrolls the page to the mark of quote `quote`, outlines it and tells
    // markShown(quote). False when it has no mark.
    bool goToMark(int quote);
    // Whether the last pass ran for the page shown now.
    bool marksCurrent() const { return marksCurrent_; }
    // How long the last pass took, in ms (-1: none yet).
    double lastMarkingMs() const { return lastMs_; }

    // The data-quotes value for a note about to be saved: the contexts of
    // the quotes taken here that are still quote lines of `note`.
    QString quoteContextsFor(const QString& note) const;
    // Tells whether a text is the note saved last: a quote taken while the
    // note field holds it starts a new note instead of joining that one.
    void setSavedNoteTest(std::function<bool(const QString&)> isSavedNote) { isSavedNote_ = std::move(isSavedNote); }

public Q_SLOTS:
    // Puts the page's selection into the note field as a quote line; false
    // when nothing usable is selected.
    bool takeQuote();

Q_SIGNALS:
    void pageChanged(const QString& address);
    void countChanged(int count);
    // A pass ended (quotes() tells what was found).
    void marksApplied();
    // The boxes were measured again, or the hovered quote changed.
    void boxesChanged();
    // A mark was hovered (activated false) or clicked (true).
    void noteShown(const kestrova::NoteEntry& entry, bool activated);
    // The page was scrolled to the mark of quote `quote` (goToMark).
    void markShown(int quote);

private:
    void onPageStarted(const QString& url);
    void onPageFinished();
    void onIndexChanged();
    void scheduleMarks();
    void applyMarks();
    void anchorIn(const QVariant& text, std::vector<Quote> quotes, quint64 generation);
    void placed(const QVariant& result, std::vector<Quote> quotes, quint64 generation, double startMs);
    void measureAgain();
    void connectView();
    void pointerAt(const QPointF& pos, bool clicked);
    void readScroll();
    void followScroll();
    void contextTaken(const QVariant& result, const QString& quote, quint64 generation);
    void finish(std::vector<Quote> quotes, double startMs);

    NoteEntrySource* entries_;
    BrowserState* browser_;
    TextController* noteText_;
    PageIndex* index_;
    QuoteChanges* changes_;
    QPointer<WebViewController> view_;
    QTimer* remeasure_ = nullptr;
    QTimer* scrollPoll_ = nullptr;
    int scrollReads_ = 0;
    bool readingScroll_ = false;
    QPointF scroll_;
    QString address_;
    QString key_;
    int count_ = 0;
    bool finished_ = false;
    bool marksScheduled_ = false;
    bool marksCurrent_ = false;
    int retries_ = 0;
    quint64 generation_ = 0;
    std::vector<Quote> quotes_;
    double lastMs_ = -1;
    int hovered_ = -1;
    // The mark gone to last: where it starts in the page's text, its note's
    // id and its number among the note's quotes.
    qsizetype lastMarkStart_ = -1;
    std::pair<QString, int> lastMarkKey_;
    // The contexts of the quotes taken on this page, for the next save.
    std::vector<QuoteSelector> taken_;
    std::function<bool(const QString&)> isSavedNote_;
};

} // namespace kestrova
