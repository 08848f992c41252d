#include "core/notes/note_quotes.h"

#include "core/html/html_document.h"
#include "core/notes/notes_document.h"

#include <QRegularExpression>

namespace kestrova {

namespace {

// Stands for a line break while the comment's markup is read as text.
constexpr QChar kLineMark(0xE000);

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
