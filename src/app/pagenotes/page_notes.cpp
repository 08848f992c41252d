#include "app/pagenotes/page_notes.h"

#include "app/browser/browser_state.h"
#include "app/pagenotes/page_marks_script.h"
#include "app/services/text_controller.h"
#include "core/config/debug_log.h"
#include "core/notes/note_quotes.h"
#include "core/notes/page_address.h"
#include "core/notes/page_index.h"

#include <QTimer>
#include <QVariantList>
#include <QVariantMap>

namespace kestrova {

PageNotes::PageNotes(NoteEntrySource* entries, BrowserState* browser, TextController* noteText, QObject* parent)
    : QObject(parent)
    , entries_(entries)
    , browser_(browser)
    , noteText_(noteText)
    , index_(new PageIndex(entries, this))
{
    connect(index_, &PageIndex::changed, this, &PageNotes::onIndexChanged);
    connect(browser_, &BrowserState::pageStarted, this, &PageNotes::onPageStarted);
    connect(browser_, &BrowserState::pageFinished, this, &PageNotes::onPageFinished);
}

PageNotes::~PageNotes() = default;

NoteEntryList PageNotes::entries() const
{
    return key_.isEmpty() ? NoteEntryList() : index_->entries(key_);
}

std::vector<PageNotes::Quote> PageNotes::missingQuotes() const
{
    std::vector<Quote> missing;
    for (const Quote& q : quotes_) {
        if (!q.found)
            missing.push_back(q);
    }
    return missing;
}

void PageNotes::setMarkColour(const QColor& colour)
{
    if (colour == colour_)
        return;
    colour_ = colour;
    if (finished_ && !quotes_.empty())
        scheduleMarks();
}

void PageNotes::connectView()
{
    WebViewController* view = browser_->webViewController();
    if (!view || view == view_)
        return;
    view_ = view;
    connect(view, &WebViewController::pointerMoved, this, [this](const QPointF& pos) { askMarkAt(pos, false); });
    connect(view, &WebViewController::pointerClicked, this, [this](const QPointF& pos) { askMarkAt(pos, true); });
}

void PageNotes::onPageStarted(const QString& url)
{
    connectView();
    address_ = url;
    key_ = kestrova::pageKey(url);
    finished_ = false;
    marksShown_ = false;
    marksCurrent_ = false;
    hovered_ = -1;
    ++generation_;
    quotes_.clear();
    count_ = index_->count(key_);
    Q_EMIT pageChanged(url);
    Q_EMIT countChanged(count_);
}

void PageNotes::onPageFinished()
{
    finished_ = true;
    scheduleMarks();
}

void PageNotes::onIndexChanged()
{
    const int count = key_.isEmpty() ? 0 : index_->count(key_);
    if (count != count_) {
        count_ = count;
        Q_EMIT countChanged(count_);
    }
    // Marks follow every change of the list while the page is shown.
    if (finished_)
        scheduleMarks();
}

void PageNotes::scheduleMarks()
{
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

void PageNotes::applyMarks()
{
    connectView();
    std::vector<Quote> quotes;
    QStringList texts;
    for (const NoteEntry& entry : entries()) {
        for (const QString& text : quotesOf(entry)) {
            quotes.push_back(Quote{text, entry, false});
            texts << text;
        }
    }
    const quint64 generation = ++generation_;
    if (!view_ || (texts.isEmpty() && !marksShown_)) {
        marksResult(QVariant(), std::move(quotes), generation);
        return;
    }
    const QString script = texts.isEmpty() ? clearMarksScript() : applyMarksScript(texts, colour_);
    QPointer<PageNotes> self(this);
    view_->runAppScript(script, [self, quotes = std::move(quotes), generation](const QVariant& result) mutable {
        if (self)
            self->marksResult(result, std::move(quotes), generation);
    });
}

void PageNotes::marksResult(const QVariant& result, std::vector<Quote> quotes, quint64 generation)
{
    // A later pass or another page has come since: this answer is stale.
    if (generation != generation_)
        return;
    // Only booleans, one per quote, and a time are taken from the page.
    const QVariantMap map = result.toMap();
    const QVariantList found = map.value(QStringLiteral("found")).toList();
    const bool wellFormed = found.size() == qsizetype(quotes.size());
    if (!quotes.empty() && !wellFormed)
        debugLog(QStringLiteral("Markierungen: unerwartete Antwort der Seite"));
    bool any = false;
    for (std::size_t i = 0; i < quotes.size(); ++i) {
        quotes[i].found = wellFormed && found[qsizetype(i)].typeId() == QMetaType::Bool && found[qsizetype(i)].toBool();
        any = any || quotes[i].found;
    }
    bool timed = false;
    const double ms = map.value(QStringLiteral("ms")).toDouble(&timed);
    if (timed && ms >= 0 && ms < 3.6e6)
        lastMs_ = ms;
    marksShown_ = any;
    marksCurrent_ = true;
    hovered_ = -1;
    quotes_ = std::move(quotes);
    Q_EMIT marksApplied();
}

void PageNotes::askMarkAt(const QPointF& pos, bool clicked)
{
    if (!view_ || !marksShown_)
        return;
    if (asking_) {
        // A click is never dropped for a later move.
        if (!nextAsk_ || !nextAsk_->second || clicked)
            nextAsk_ = std::make_pair(pos, clicked);
        return;
    }
    asking_ = true;
    const quint64 generation = generation_;
    QPointer<PageNotes> self(this);
    view_->runAppScript(markAtScript(pos), [self, clicked, generation](const QVariant& result) {
        if (!self)
            return;
        self->asking_ = false;
        bool ok = false;
        const int at = result.toInt(&ok);
        if (generation == self->generation_ && ok && at >= 0 && std::size_t(at) < self->quotes_.size()) {
            if (clicked || at != self->hovered_)
                Q_EMIT self->noteShown(self->quotes_[std::size_t(at)].entry, clicked);
        }
        if (generation == self->generation_ && ok)
            self->hovered_ = at;
        if (self->nextAsk_) {
            const auto [pos, click] = *self->nextAsk_;
            self->nextAsk_.reset();
            self->askMarkAt(pos, click);
        }
    });
}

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
    while (note.endsWith(u'\n'))
        note.chop(1);
    // The quote on a line of its own, and the next line free for the remark.
    noteText_->setText((note.isEmpty() ? line : note + u'\n' + line) + u'\n');
    return true;
}

} // namespace kestrova
