#include "app/notes/note_card_metrics.h"

#include "app/notes/note_card.h"
#include "core/notes/notes_document.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestrova {

namespace {

// Kept below the width by a line taken as fitting without a layout: the
// kerning of the whole line is far smaller (a pixel or two at 14 px).
constexpr double kMarginPx = 2.0;
constexpr double kMarginPerCharEm = 0.05;

bool consume(QStringView& s, QStringView literal)
{
    if (!s.startsWith(literal))
        return false;
    s = s.sliced(literal.size());
    return true;
}

// Text up to the next '<', with the entities saves write decoded; false for
// any other entity or when no '<' follows.
bool readText(QStringView& s, QString& out)
{
    struct Entity {
        QStringView name;
        char16_t c;
    };
    static constexpr Entity entities[] = {{u"&amp;", u'&'}, {u"&lt;", u'<'}, {u"&gt;", u'>'}, {u"&quot;", u'"'}};
    while (!s.isEmpty() && s.front() != u'<') {
        if (s.front() != u'&') {
            // Other white space collapses or breaks lines in the document.
            if (s.front().isSpace() && s.front() != u' ')
                return false;
            out += s.front();
            s = s.sliced(1);
            continue;
        }
        bool known = false;
        for (const Entity& e : entities) {
            if (consume(s, e.name)) {
                out += QChar(e.c);
                known = true;
                break;
            }
        }
        if (!known)
            return false;
    }
    return !s.isEmpty();
}

// An attribute value up to its closing quotation mark (which is consumed).
bool skipValue(QStringView& s)
{
    const qsizetype end = s.indexOf(u'"');
    if (end < 0)
        return false;
    s = s.sliced(end + 1);
    return true;
}

bool hasDoubleSpace(const QString& text)
{
    return text.contains(QLatin1String("  "));
}

} // namespace

NoteCardMetrics::NoteCardMetrics(const QFont& font)
    : font_(font)
    , rawFont_(QRawFont::fromFont(font))
    , advances_(0x10000, std::numeric_limits<float>::quiet_NaN())
{
    marginPerChar_ = kMarginPerCharEm * QFontInfo(font_).pixelSize();
}

bool NoteCardMetrics::readBlocks(QStringView s, Block (&blocks)[3]) const
{
    // <div id="…"><a href="…">LINK</a>AFTER<div id="pgtit">TITLE</div>
    // <div id="comment">LINE<br>LINE…</div></div>
    QString link;
    if (!consume(s, u"<div id=\"") || !skipValue(s) || !consume(s, u"><a href=\"") || !skipValue(s)
        || !consume(s, u">") || !readText(s, link) || !consume(s, u"</a>"))
        return false;
    QString first = link;
    if (!readText(s, first) || !consume(s, u"<div id=\"pgtit\">"))
        return false;
    QString title;
    if (!readText(s, title) || !consume(s, u"</div><div id=\"comment\">"))
        return false;
    // Blocks and lines start without white space: the rich text import drops
    // a space there (one space at the start of a line of the comment is
    // taken as dropped; the first two blocks must start and end without).
    // Runs of spaces collapse: refused.
    for (const QString* text : {&first, &title}) {
        if (text->isEmpty() || text->front() == u' ' || text->back() == u' ' || hasDoubleSpace(*text))
            return false;
    }
    blocks[0] = {first, int(link.size())};
    blocks[1] = {title, 0};
    QString comment;
    for (;;) {
        QString line;
        if (!readText(s, line) || hasDoubleSpace(line))
            return false;
        if (line.startsWith(u' '))
            line.remove(0, 1);
        comment += line;
        if (consume(s, u"<br>")) {
            comment += QChar::LineSeparator;
            continue;
        }
        if (!consume(s, u"</div></div>") || !s.isEmpty())
            return false;
        break;
    }
    blocks[2] = {comment, 0};
    return true;
}

double NoteCardMetrics::advance(char16_t c)
{
    float& a = advances_[c];
    if (std::isnan(a)) {
        const QChar ch(c);
        bool accepted = c == u' ';
        if (!accepted && !ch.isSurrogate() && (ch.script() == QChar::Script_Latin || ch.script() == QChar::Script_Common)) {
            switch (ch.category()) {
            case QChar::Letter_Uppercase:
            case QChar::Letter_Lowercase:
            case QChar::Letter_Titlecase:
            case QChar::Letter_Modifier:
            case QChar::Letter_Other:
            case QChar::Number_DecimalDigit:
            case QChar::Number_Letter:
            case QChar::Number_Other:
            case QChar::Punctuation_Connector:
            case QChar::Punctuation_Dash:
            case QChar::Punctuation_Open:
            case QChar::Punctuation_Close:
            case QChar::Punctuation_InitialQuote:
            case QChar::Punctuation_FinalQuote:
            case QChar::Punctuation_Other:
            case QChar::Symbol_Math:
            case QChar::Symbol_Currency:
            case QChar::Symbol_Modifier:
            case QChar::Symbol_Other:
                // Only characters of the font itself: another font may have
                // other line heights.
                accepted = rawFont_.supportsCharacter(ch);
                break;
            default:
                break;
            }
        }
        a = accepted ? float(QFontMetricsF(font_).horizontalAdvance(ch)) : -1.0f;
    }
    return a;
}

int NoteCardMetrics::lineCount(const Block& block, int width)
{
    int lines = 0;
    bool mayWrap = false;
    double sum = 0;
    int chars = 0;
    const QString& text = block.text;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == QChar::LineSeparator) {
            if (sum + kMarginPx + chars * marginPerChar_ > width)
                mayWrap = true;
            ++lines;
            sum = 0;
            chars = 0;
            continue;
        }
        const double a = advance(text[i].unicode());
        if (a < 0)
            return -1;
        sum += a;
        ++chars;
    }
    if (!mayWrap)
        return lines;
    // As the card's document lays the block out: the same text and font, its
    // wrap mode, and its runs of formats (shaping starts anew at each): the
    // first character carries the anchor of its div's id, the link's text
    // its own format, and the text from the first line break on another.
    QTextLayout layout(text, font_);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QList<QTextLayout::FormatRange> runs;
    auto run = [&](int start, int end) {
        if (start < end) {
            QTextLayout::FormatRange range;
            range.start = start;
            range.length = end - start;
            range.format.setAnchor(true);
            runs.append(range);
        }
    };
    run(0, std::min(1, int(text.size())));
    run(1, block.linkLength);
    if (const qsizetype lineBreak = text.indexOf(QChar::LineSeparator); lineBreak >= 0)
        run(int(lineBreak), int(text.size()));
    layout.setFormats(runs);
    lines = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        ++lines;
    }
    layout.endLayout();
    return lines;
}

int NoteCardMetrics::heightOfLines(int lines)
{
    if (lines >= int(heights_.size()))
        heights_.resize(std::size_t(lines) + 1, 0);
    int& height = heights_[std::size_t(lines)];
    if (height == 0) {
        // A card of `lines` one-character lines.
        QString html = QStringLiteral("<div id=\"s\"><a href=\"x\">X</a> (1)<div id=\"pgtit\">X</div><div id=\"comment\">X");
        for (int i = 3; i < lines; ++i)
            html += QStringLiteral("<br>X");
        html += QStringLiteral("</div></div>");
        NoteEntry entry;
        entry.setHtml(html);
        NoteCard card(entryElementOf(entry), font_);
        card.setTextWidth(1000);
        height = card.textHeight();
    }
    return height;
}

std::optional<int> NoteCardMetrics::textHeight(QStringView html, int width)
{
    Block blocks[3];
    if (!readBlocks(html, blocks))
        return std::nullopt;
    int lines = 0;
    for (const Block& block : blocks) {
        const int count = lineCount(block, width);
        if (count < 0)
            return std::nullopt;
        lines += count;
    }
    return heightOfLines(lines);
}

} // namespace kestrova
