#pragma once
// The notes of the page the browser tab shows: how many there are, which
// they are (newest first), and their quotes marked in the page.
//
// Depends on (never owned): the entry source (the notes store's list), the
// browser state (page starts and ends, its web view) and the note field's
// text controller. It owns the page index over the entries.
//
// Contract:
//   - A page start makes its address the current page: count() and
//     entries() answer for it at once and follow every change of the list.
//   - Once the page has finished loading, and again after every change of
//     the list while it is shown, the quote lines of its notes are marked in
//     the page (in the app's own script world) and each quote is known as
//     found or not (quotes(), missingQuotes()); marksApplied() tells each
//     such pass.
//   - A mark under the pointer is told as noteShown(entry, false); a click on
//     one as noteShown(entry, true).
//   - takeQuote() puts the page's selection into the note field as a quote
//     line, on a line of its own after what the field holds; when the field
//     holds the note saved last, the quote line replaces it.
//   - Whatever comes back from the page is checked for its type and size
//     before it is used.
#include "core/notes/note_entry.h"

#include <QColor>
#include <functional>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace kestrova {

class BrowserState;
class PageIndex;
class TextController;
class WebViewController;

class PageNotes : public QObject {
    Q_OBJECT
public:
    // The longest selection read from the page before it is made a quote.
    static constexpr qsizetype kMaxSelectionRead = 20000;

    struct Quote {
        QString text;    // the quote as the note holds it
        NoteEntry entry; // the note it belongs to
        bool found = false;
    };

    PageNotes(NoteEntrySource* entries, BrowserState* browser, TextController* noteText, QObject* parent = nullptr);
    ~PageNotes() override;

    PageIndex* index() const { return index_; }
    // The page shown (its address as reported at its start) and its key.
    const QString& address() const { return address_; }
    const QString& pageKey() const { return key_; }
    int count() const { return count_; }
    // The page's notes, newest first.
    NoteEntryList entries() const;
    // The quotes of the page's notes as last marked.
    const std::vector<Quote>& quotes() const { return quotes_; }
    std::vector<Quote> missingQuotes() const;
    // Whether the last marking pass ran for the page shown now.
    bool marksCurrent() const { return marksCurrent_; }
    // How long the last marking took in the page, in ms (-1: none yet).
    double lastMarkingMs() const { return lastMs_; }

    // The colour of the marks (they are drawn again in it).
    void setMarkColour(const QColor& colour);
    QColor markColour() const { return colour_; }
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
    // A marking pass ended (quotes() tells what was found).
    void marksApplied();
    // A mark was hovered (activated false) or clicked (true).
    void noteShown(const kestrova::NoteEntry& entry, bool activated);

private:
    void onPageStarted(const QString& url);
    void onPageFinished();
    void onIndexChanged();
    void scheduleMarks();
    void applyMarks();
    void marksResult(const QVariant& result, std::vector<Quote> quotes, quint64 generation);
    void connectView();
    void askMarkAt(const QPointF& pos, bool clicked);

    NoteEntrySource* entries_;
    BrowserState* browser_;
    TextController* noteText_;
    PageIndex* index_;
    QPointer<WebViewController> view_;
    QString address_;
    QString key_;
    int count_ = 0;
    bool finished_ = false;
    bool marksScheduled_ = false;
    bool marksShown_ = false;
    bool marksCurrent_ = false;
    quint64 generation_ = 0;
    std::vector<Quote> quotes_;
    QColor colour_ = QColor(255, 213, 0, 96);
    double lastMs_ = -1;
    // The pointer: one question in the page at a time, the latest position next.
    bool asking_ = false;
    std::optional<std::pair<QPointF, bool>> nextAsk_;
    int hovered_ = -1;
    std::function<bool(const QString&)> isSavedNote_;
};

} // namespace kestrova
