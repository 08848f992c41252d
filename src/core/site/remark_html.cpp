/*
 * Converts remarks to a small fixed form of HTML and back. The way forward groups lines into
 * paragraphs and quotes and turns addresses into links. The way back collects the text of those
 * blocks, runs it through the forward conversion again and accepts it only when the result matches
 * the HTML it was given. A change to the generated markup therefore also decides which existing
 * posts can still be read back as remarks.
 */
#include "core/site/remark_html.h"

#include "core/html/html_document.h"
#include "core/notes/note_entry.h"
#include "core/notes/notes_document.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

namespace kestrova {
namespace {

QString escaped(const QString& text)
{
    return text.toHtmlEscaped();   // & < > "
}

// Trailing characters that end a sentence rather than an address.
bool isTrailingPunctuation(QChar c)
{
    return QStringLiteral(".,;:!?'\u201c\u201d\u2019").contains(c);
}

// One line of text with its addresses as links.
QString lineToHtml(const QString& line)
{
    // The pattern runs on the raw line, before escaping, so an & inside an address is still a
    // single character and match positions fit the line.
    static const QRegularExpression address(QStringLiteral(R"((?:https?://|www\.)[^\s<>"]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype at = 0;
    auto it = address.globalMatch(line);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        QString link = m.captured();
        // A closing parenthesis belongs to the address only when it opened one.
        while (!link.isEmpty()) {
            // An address ending in "a_(b))." first loses the full stop, then one parenthesis
            // because two close and one opens. At "a_(b)" the counts are equal and the loop stops.
            const QChar last = link.back();
            if (isTrailingPunctuation(last)
                || (last == QLatin1Char(')') && link.count(QLatin1Char('(')) < link.count(QLatin1Char(')'))))
                link.chop(1);
            else
                break;
        }
        const bool bareWww = link.startsWith(QLatin1String("www."), Qt::CaseInsensitive);
        if (link.size() <= (bareWww ? 4 : 8)) {
            continue;   // a scheme or "www." alone
        }
        out += escaped(line.mid(at, m.capturedStart() - at));
        const QString href = bareWww ? QStringLiteral("https://") + link : link;
        out += QStringLiteral("<a href=\"") + escaped(href) + QStringLiteral("\">") + escaped(link)
               + QStringLiteral("</a>");
        // Continues after the trimmed link, not after the match, so the punctuation cut from it
        // comes out as text.
        at = m.capturedStart() + link.size();
    }
    out += escaped(line.mid(at));
    return out;
}

bool isQuoteLine(const QString& line)
{
    return line.startsWith(QLatin1Char('>'));
}

QString quoteText(const QString& line)
{
    QString text = line.mid(1);
    if (text.startsWith(QLatin1Char(' ')))
        text.remove(0, 1);
    return text;
}

QString paragraph(const QStringList& lines)
{
    QStringList html;
    for (const QString& line : lines)
        html << lineToHtml(line);
    return QStringLiteral("<p>") + html.join(QStringLiteral("<br />")) + QStringLiteral("</p>");
}

// The text of a paragraph element with each <br> a line break.
QString paragraphText(const HtmlElement& p)
{
    // textContent() alone would run the lines together, as a <br> has no text. The breaks are put
    // into the markup as line feeds, and parsing it again also decodes the entities.
    const QString marked = p.outerHtmlReplacing([](const HtmlElement& e) -> std::optional<QString> {
        if (e.hasLocalName(u"br"))
            return QStringLiteral("\n");
        return std::nullopt;
    });
    return HtmlDocument::parse(marked)->body().textContent();
}

// Serialization of a fragment for comparing: block joints without white space.
QString normalized(const QString& html)
{
    // Parsing and serializing brings both sides to one spelling, so <br /> and <br> compare equal.
    // White space between tags is dropped only where it contains a line feed: "</p>\n\n<p>"
    // becomes "</p><p>", while a blank between two links stays.
    QString body = HtmlDocument::parse(html)->body().innerHtml();
    static const QRegularExpression joint(QStringLiteral(R"(>\s*\n\s*<)"));
    body.replace(joint, QStringLiteral("><"));
    return body.trimmed();
}

} // namespace

QString remarkToHtml(const QString& remark)
{
    QString text = remark;
    // The pair has to be replaced first; otherwise "\r\n" would become two line feeds, and the
    // blank line between them would split the paragraph.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = text.split(QLatin1Char('\n'));
    QStringList blocks;
    QStringList run;
    bool runIsQuote = false;
    // Closes the current run as one block. An empty run adds nothing, so several blank lines in a
    // row act like one.
    auto flush = [&]() {
        if (run.isEmpty())
            return;
        blocks << (runIsQuote ? QStringLiteral("<blockquote>") + paragraph(run) + QStringLiteral("</blockquote>")
                              : paragraph(run));
        run.clear();
    };
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty()) {
            flush();
            continue;
        }
        const bool quote = isQuoteLine(line);
        // The flush has to come before runIsQuote changes, because it wraps the finished run by
        // the old value.
        if (quote != runIsQuote)
            flush();
        runIsQuote = quote;
        // A line holding just ">" adds an empty line to the run, which keeps the quote in one
        // piece where a blank line would end it.
        run << (quote ? quoteText(line).trimmed() : line);
    }
    flush();
    return blocks.join(QLatin1Char('\n'));
}

QString sourceLineHtml(const QString& pageAddress)
{
    const QUrl url(pageAddress, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return {};
    // The address is written as given, not as QUrl would spell it, so link target and visible text
    // are equal, which htmlToRemark relies on to recognise the line.
    return QStringLiteral("\n<p>Quelle: <a href=\"") + escaped(pageAddress) + QStringLiteral("\">")
           + escaped(pageAddress) + QStringLiteral("</a></p>");
}

std::optional<RemarkOfHtml> htmlToRemark(const QString& html)
{
    const std::shared_ptr<const HtmlDocument> doc = HtmlDocument::parse(html);
    std::vector<HtmlElement> blocks = doc->body().children();
    RemarkOfHtml result;
    QString sourceLine;
    // A last paragraph "Quelle: <a href=X>X</a>" is the source line.
    if (!blocks.empty() && blocks.back().hasLocalName(u"p")) {
        const HtmlElement last = blocks.back();
        const HtmlElement link = last.firstLink();
        const QString href = link ? link.attribute(u"href").value_or(QString()) : QString();
        if (!href.isEmpty() && last.textContent() == QStringLiteral("Quelle: ") + href) {
            sourceLine = sourceLineHtml(href);
            // An address that sourceLineHtml refuses leaves the paragraph among the blocks, to be
            // treated as ordinary text.
            if (!sourceLine.isEmpty()) {
                result.withSourceLine = true;
                blocks.pop_back();
            }
        }
    }
    QStringList parts;
    for (const HtmlElement& block : blocks) {
        if (block.hasLocalName(u"p")) {
            parts << paragraphText(block);
        } else if (block.hasLocalName(u"blockquote")) {
            const std::vector<HtmlElement> inner = block.children();
            // remarkToHtml puts exactly one paragraph into a quote, so another content cannot come
            // from a remark.
            if (inner.size() != 1 || !inner.front().hasLocalName(u"p"))
                return std::nullopt;
            QStringList quoted;
            for (const QString& line : paragraphText(inner.front()).split(QLatin1Char('\n')))
                quoted << QStringLiteral("> ") + line;
            parts << quoted.join(QLatin1Char('\n'));
        } else {
            return std::nullopt;
        }
    }
    // Paragraphs that follow each other in the remark are separated by a
    // blank line; a quote right after a paragraph needs none, but one keeps
    // the text readable and gives the same HTML.
    result.remark = parts.join(QStringLiteral("\n\n"));
    // Catches what the text extraction dropped: "<p><b>a</b></p>" gives the remark "a", which
    // converts to "<p>a</p>" and does not match.
    if (normalized(remarkToHtml(result.remark) + sourceLine) != normalized(html))
        return std::nullopt;
    return result;
}

QString remarkTextOf(const NoteEntry& entry)
{
    const HtmlElement element = entryElementOf(entry);
    const HtmlElement comment = element ? element.firstDivWithId(u"comment") : HtmlElement();
    if (!comment)
        return entry.comment;
    QString text = paragraphText(comment);
    // The note markup writes each line break as " <br>".
    text.replace(QStringLiteral(" \n"), QStringLiteral("\n"));
    return text.trimmed();
}

} // namespace kestrova
