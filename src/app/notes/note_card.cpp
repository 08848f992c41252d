/*
 * Renders an entry's HTML into a text document of its own and answers questions about its links
 * and size. The constructor replaces the entry's links with numbered anchors, adds the extra lines
 * and marks the search matches, in that order. Height, link places and painting then come from the
 * document's layout, so a width should be set before they are asked for. The number in an anchor
 * is what ties a place in the text to an element of the link list.
 */
#include "app/notes/note_card.h"

#include "app/widgets/app_theme.h"
#include "core/notes/note_search.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTextOption>
#include <QtMath>

#include <algorithm>

namespace kestrova {

namespace {

const QString kLinkPrefix = QStringLiteral("#");

// Anchor text of link `index`.
QString linkHref(int index)
{
    return kLinkPrefix + QString::number(index);
}

// The reverse of linkHref(): "#3" gives 3, while an empty address or "#x" gives -1.
int linkIndexOf(const QString& href)
{
    if (!href.startsWith(kLinkPrefix))
        return -1;
    bool ok = false;
    const int index = href.mid(kLinkPrefix.size()).toInt(&ok);
    return ok ? index : -1;
}

} // namespace

QString NoteCard::renderMarkup(const HtmlElement& entry, bool withLinks, std::vector<HtmlElement>* links)
{
    const QString linkStyle =
        QStringLiteral("color:%1; text-decoration:none").arg(AppTheme::colors().link.name(QColor::HexRgb));
    int count = 0;
    return entry.outerHtmlReplacing([&](const HtmlElement& e) -> std::optional<QString> {
        if (!e.hasLocalName(u"a"))
            return std::nullopt;
        // The text goes back into markup, so it is escaped; a plain "<" in it would otherwise open
        // a tag.
        const QString text = e.textContent().toHtmlEscaped();
        // Counted for each `a`, in step with the list filled below, so that number n names element
        // n of `links`.
        const int index = count++;
        if (links)
            links->push_back(e);
        if (!withLinks)
            return QStringLiteral("<span>") + text + QStringLiteral("</span>");
        return QStringLiteral("<a href=\"") + linkHref(index) + QStringLiteral("\" style=\"") + linkStyle
            + QStringLiteral("\">") + text + QStringLiteral("</a>");
    });
}

QColor NoteCard::highlightColor()
{
    return AppTheme::colors().searchMatch;
}

NoteCard::NoteCard(const HtmlElement& entry, const QFont& font, const QStringList& highlight,
                   const QStringList& lines)
    : entry_(entry)
    , id_(entry.attribute(u"id"))
    , document_(std::make_unique<QTextDocument>())
{
    document_->setDefaultFont(font);
    document_->setDocumentMargin(0);
    document_->setUndoRedoEnabled(false);
    QTextOption option = document_->defaultTextOption();
    // A long word or address without spaces breaks inside the word instead of running past the
    // card's edge.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document_->setDefaultTextOption(option);
    document_->setHtml(renderMarkup(entry_, id_.has_value(), &links_));
    if (!lines.isEmpty()) {
        QTextCursor cursor(document_.get());
        cursor.movePosition(QTextCursor::End);
        QTextCharFormat aside;
        aside.setFontItalic(true);
        for (const QString& line : lines) {
            // Added before the highlighting below, so matches in these lines are marked too.
            cursor.insertBlock(QTextBlockFormat(), aside);
            cursor.insertText(line, aside);
        }
    }
    if (!highlight.isEmpty()) {
        // Positions of the plain text are positions of the document.
        QTextCharFormat marked;
        marked.setBackground(highlightColor());
        // Merging a format changes no characters, so the ranges found once stay right through the
        // loop, and links and italics keep their own formats.
        for (const auto& [start, end] : matchRanges(document_->toPlainText(), highlight)) {
            QTextCursor cursor(document_.get());
            cursor.setPosition(start);
            cursor.setPosition(end, QTextCursor::KeepAnchor);
            cursor.mergeCharFormat(marked);
        }
    }
    // The glyphs stay with the laid-out lines, so that painting the card
    // again does not shape its text again.
    for (QTextBlock block = document_->begin(); block.isValid(); block = block.next())
        block.layout()->setCacheEnabled(true);
}

void NoteCard::setTextWidth(int width)
{
    // The width starts at -1, so the first real width is always laid out.
    if (width == width_)
        return;
    width_ = width;
    document_->setTextWidth(width);
}

int NoteCard::textHeight() const
{
    // Rounded up, so that a text of 40.2 pixels gets 41 and its last line is not cut.
    return qCeil(document_->size().height());
}

int NoteCard::linkAt(const QPointF& pos) const
{
    if (!id_)
        return -1;
    const int index = linkIndexOf(document_->documentLayout()->anchorAt(pos));
    // The -1 for a place without a link passes this test and is returned as it is.
    return index < int(links_.size()) ? index : -1;
}

QRectF NoteCard::linkRect(int index) const
{
    const QString href = linkHref(index);
    for (QTextBlock block = document_->begin(); block.isValid(); block = block.next()) {
        // The link's text may come in several fragments.
        int start = -1;
        int end = -1;
        // A highlight inside a link splits it into fragments. In a block at 100, fragments at 110
        // with 5 characters and at 115 with 3 give start 10 and end 18, both counted from the
        // block's start.
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().anchorHref() != href) {
                if (start >= 0)
                    break;
                continue;
            }
            if (start < 0)
                start = fragment.position() - block.position();
            end = fragment.position() + fragment.length() - block.position();
        }
        if (start < 0)
            continue;
        const QTextLayout* layout = block.layout();
        const QTextLine line = layout->lineForTextPosition(start);
        if (!line.isValid())
            return {};
        // A link that wraps is cut at the end of its first line, because the x positions below
        // belong to that line alone.
        end = std::min(end, line.textStart() + line.textLength());
        const qreal x1 = line.cursorToX(start);
        const qreal x2 = line.cursorToX(end);
        return QRectF(layout->position().x() + x1, layout->position().y() + line.y(), x2 - x1, line.height());
    }
    return {};
}

void NoteCard::paintText(QPainter& painter, const QRectF& clip) const
{
    QAbstractTextDocumentLayout::PaintContext context;
    // The text colour is read at each paint, whereas the link colour was written into the markup
    // when the card was made.
    context.palette.setColor(QPalette::Text, AppTheme::colors().cardText);
    context.clip = clip;
    document_->documentLayout()->draw(&painter, context);
}

} // namespace kestrova
