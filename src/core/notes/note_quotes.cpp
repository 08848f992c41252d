#include "core/notes/note_quotes.h"

#include "core/html/html_document.h"
#include "core/notes/notes_document.h"

#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace kestrova {

namespace {

// Stands for a line break while the comment's markup is read as text.
constexpr QChar kLineMark(0xE000);

// The lines of the comment of an entry in the form a save writes it: its
// only div with id "comment" stands last, and holds nothing but text, <br>
// and the references the serializer writes. nullopt for any other entry,
// whose comment only the parser can read.
std::optional<QStringList> plainCommentLines(QStringView html)
{
    static constexpr QStringView open = u"<div id=\"comment\">";
    static constexpr QStringView close = u"</div></div>";
    const qsizetype start = html.indexOf(open);
    if (start < 0 || !html.endsWith(close) || html.lastIndexOf(open) != start)
        return std::nullopt;
    const qsizetype from = start + open.size();
    const QStringView inner = html.sliced(from, html.size() - from - close.size());
    static constexpr std::pair<QStringView, QChar> references[] = {
        {u"&amp;", u'&'}, {u"&lt;", u'<'}, {u"&gt;", u'>'}, {u"&quot;", u'"'}, {u"&nbsp;", QChar(0x00A0)}};
    QStringList lines;
    QString line;
    for (qsizetype i = 0; i < inner.size(); ++i) {
        const QChar c = inner[i];
        if (c == u'\r' || c == QChar(0)) {
            return std::nullopt; // the parser changes these
        } else if (c == u'<') {
            if (!inner.sliced(i).startsWith(u"<br>"))
                return std::nullopt;
            lines << line.trimmed();
            line.clear();
            i += 3;
        } else if (c == u'&') {
            const auto it = std::find_if(std::begin(references), std::end(references),
                                         [&](const auto& r) { return inner.sliced(i).startsWith(r.first); });
            if (it == std::end(references))
                return std::nullopt;
            line += it->second;
            i += it->first.size() - 1;
        } else {
            line += c;
        }
    }
    lines << line.trimmed();
    return lines;
}

bool isBlank(QChar c)
{
    return c.isSpace() || c == QChar(0x200B) || c == QChar(0x00AD) || c == QChar(0xFEFF);
}

QString collapsed(QStringView text)
{
    QString out;
    out.reserve(text.size());
    bool blank = false;
    for (QChar c : text) {
        if (isBlank(c)) {
            blank = !out.isEmpty();
            continue;
        }
        // Control characters and unpaired format marks of the page are dropped.
        if (c.category() == QChar::Other_Control)
            continue;
        if (blank)
            out += u' ';
        blank = false;
        out += c;
    }
    return out;
}

} // namespace

QString quoteLineOf(QStringView selection)
{
    QString text = collapsed(selection);
    if (text.isEmpty())
        return QString();
    static const QRegularExpression lineBreak(QStringLiteral("<(br)"), QRegularExpression::CaseInsensitiveOption);
    text.replace(lineBreak, QStringLiteral("< \\1"));
    if (text.size() > kMaxQuoteLength) {
        const QString ellipsis = QStringLiteral("…");
        const qsizetype room = kMaxQuoteLength - ellipsis.size();
        // Cut before the blank that ends the last whole word that fits.
        qsizetype cut = text.lastIndexOf(u' ', room);
        if (cut <= 0) {
            cut = room;
            if (text[cut - 1].isHighSurrogate())
                --cut;
        }
        text = text.first(cut).trimmed() + ellipsis;
    }
    return kQuotePrefix.toString() + text;
}

QStringList commentLinesOf(const NoteEntry& entry)
{
    if (std::optional<QStringList> lines = plainCommentLines(entry.html()))
        return *lines;
    const HtmlElement element = entryElementOf(entry);
    if (!element)
        return {};
    HtmlElement comment;
    for (const HtmlElement& child : element.children()) {
        if (child.hasLocalName(u"div") && child.attribute(u"id") == QStringLiteral("comment")) {
            comment = child;
            break;
        }
    }
    if (!comment)
        return {};
    // Line breaks are <br> elements; the serializer always writes them so.
    QString markup = comment.innerHtml();
    if (!markup.contains(QLatin1String("<br>")))
        return {comment.textContent().trimmed()};
    markup.replace(QLatin1String("<br>"), QString(kLineMark));
    const QString text = HtmlDocument::parse(markup)->body().textContent();
    QStringList lines;
    for (QStringView line : QStringView(text).split(kLineMark))
        lines << line.trimmed().toString();
    return lines;
}

QStringList quotesOf(const NoteEntry& entry)
{
    // Most comments hold no quote; those need no parse.
    if (!entry.comment.contains(u'>'))
        return {};
    QStringList quotes;
    for (const QString& line : commentLinesOf(entry)) {
        if (!isQuoteLine(line))
            continue;
        if (QString quote = quoteTextOf(line); !quote.isEmpty())
            quotes << quote;
    }
    return quotes;
}

} // namespace kestrova
