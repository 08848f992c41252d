/*
 * Converts quote contexts to compact JSON and back, and pairs them with quotes by their exact
 * text. quoteSelectorsOf() reads an entry's stored contexts through keptQuoteContextsOf() and
 * gives one selector per quote, while contextsForNote() reduces a set of contexts to those a note
 * text still quotes. Both pairings use a context at most once, so a quote that occurs twice can
 * take two different contexts.
 */
#include "core/notes/quote_contexts.h"

#include "core/notes/note_quotes.h"
#include "core/notes/notes_document.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace kestrova {

namespace {

const QString kQuote = QStringLiteral("quote");
const QString kBefore = QStringLiteral("before");
const QString kAfter = QStringLiteral("after");
const QString kPosition = QStringLiteral("position");

} // namespace

QString quoteContextsValue(const std::vector<QuoteSelector>& contexts)
{
    if (contexts.empty())
        return QString();
    QJsonArray array;
    for (const QuoteSelector& c : contexts) {
        QJsonObject o;
        o.insert(kQuote, c.exact);
        o.insert(kBefore, c.prefix);
        o.insert(kAfter, c.suffix);
        // JSON numbers are doubles here, which hold whole numbers exactly up to 2^53.
        o.insert(kPosition, double(c.position));
        array.append(o);
    }
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

std::vector<QuoteSelector> quoteContextsOfValue(QStringView value)
{
    std::vector<QuoteSelector> contexts;
    // The limit counts UTF-16 units and is tested before any conversion or parsing is paid for.
    if (value.isEmpty() || value.size() > kMaxQuoteContextsSize)
        return contexts;
    // Text that is not valid JSON gives a null document, whose array() is empty, so the loop does
    // not run.
    const QJsonDocument document = QJsonDocument::fromJson(value.toUtf8());
    for (const QJsonValue& item : document.array()) {
        const QJsonObject o = item.toObject();
        // An item that is no object turns into an empty one and is skipped by this test too.
        if (!o.value(kQuote).isString())
            continue;
        QuoteSelector c;
        c.exact = o.value(kQuote).toString();
        c.prefix = o.value(kBefore).toString().left(4 * 32);
        c.suffix = o.value(kAfter).toString().left(4 * 32);
        // A missing or non-numeric position becomes -1, as does one below 0 or from 1e12 up. A
        // fraction is cut off: 12.7 becomes 12.
        const double position = o.value(kPosition).toDouble(-1);
        c.position = position >= 0 && position < 1e12 ? qsizetype(position) : -1;
        contexts.push_back(std::move(c));
    }
    return contexts;
}

std::vector<QuoteSelector> contextsForNote(const std::vector<QuoteSelector>& contexts, const QString& note)
{
    std::vector<QuoteSelector> kept;
    std::vector<bool> used(contexts.size(), false);
    for (QStringView line : QStringView(note).split(u'\n')) {
        line = line.trimmed();
        if (!isQuoteLine(line))
            continue;
        const QString text = quoteTextOf(line);
        for (std::size_t i = 0; i < contexts.size(); ++i) {
            // The first unused match wins. With two equal quote lines and one context, the first
            // line takes it and the second gets none.
            if (!used[i] && contexts[i].exact == text) {
                used[i] = true;
                kept.push_back(contexts[i]);
                break;
            }
        }
    }
    return kept;
}

std::vector<QuoteSelector> keptQuoteContextsOf(const NoteEntry& entry)
{
    // A cheap text search that spares entries without the attribute the building of their element.
    // A chance match does no harm, since the attribute itself is then asked.
    if (!entry.html().contains(QLatin1String(" data-quotes=\"")))
        return {};
    return quoteContextsOfValue(entryElementOf(entry).attribute(u"data-quotes").value_or(QString()));
}

std::vector<QuoteSelector> quoteSelectorsOf(const NoteEntry& entry)
{
    const QStringList quotes = quotesOf(entry);
    std::vector<QuoteSelector> selectors;
    if (quotes.isEmpty())
        return selectors;
    const std::vector<QuoteSelector> contexts = keptQuoteContextsOf(entry);
    std::vector<bool> used(contexts.size(), false);
    for (const QString& quote : quotes) {
        // Stands when no context matches: the quote alone, with -1 for an unknown position.
        QuoteSelector s{quote, {}, {}, -1};
        for (std::size_t i = 0; i < contexts.size(); ++i) {
            if (!used[i] && contexts[i].exact == quote) {
                used[i] = true;
                s = contexts[i];
                break;
            }
        }
        selectors.push_back(std::move(s));
    }
    return selectors;
}

} // namespace kestrova
