/*
 * Lays out, paints and hit-tests a block of plain text that wraps to its width, with an optional
 * line limit and line height. linesFor() does the wrapping and caches the result for one width;
 * size hints, painting and mouse handling read from it. Setters that affect layout go through
 * textChanged(), which drops the cache. When clickable, only the text itself reacts, not the empty
 * space beside it.
 */
#include "app/widgets/plain_text_block.h"

#include <QEvent>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

#include <cmath>

namespace kestrova {

PlainTextBlock::PlainTextBlock(const QString& text, QWidget* parent)
    : QWidget(parent)
    , text_(text)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(text_);
}

void PlainTextBlock::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    setAccessibleName(text_);
    textChanged();
}

void PlainTextBlock::setTextColor(const QColor& color)
{
    color_ = color;
    update();
}

void PlainTextBlock::setMaxLines(int lines)
{
    // Zero means no limit, and negative values are treated the same.
    maxLines_ = qMax(0, lines);
    textChanged();
}

void PlainTextBlock::setLineHeightFactor(double factor)
{
    lineHeightFactor_ = qMax(0.0, factor);
    textChanged();
}

void PlainTextBlock::setClickable(bool clickable)
{
    clickable_ = clickable;
    // Without tracking, move events come only while a button is held, and the cursor would not
    // change on hover.
    setMouseTracking(clickable);
    if (!clickable)
        unsetCursor();
}

int PlainTextBlock::lineAdvance() const
{
    if (lineHeightFactor_ > 0) {
        // pixelSize() is -1 for a font set in points, so QFontInfo supplies the resolved size. A
        // factor of 1.5 at 15 pixels gives 22.5, rounded up to 23. The minimum of 1 also protects
        // the division in overText().
        const int px = font().pixelSize() > 0 ? font().pixelSize() : QFontInfo(font()).pixelSize();
        return qMax(1, int(std::ceil(lineHeightFactor_ * px)));
    }
    return qMax(1, int(std::ceil(QFontMetricsF(font()).lineSpacing())));
}

void PlainTextBlock::textChanged()
{
    // The cache goes first, since updateGeometry() leads layouts to ask for the height again.
    cache_ = Lines();
    updateGeometry();
    update();
}

const PlainTextBlock::Lines& PlainTextBlock::linesFor(int width) const
{
    width = qMax(1, width);
    // Width is the only key. A change to text, font, line limit or similar must call
    // textChanged(), or old lines come back. The returned reference is to the cache itself, so a
    // call with another width changes what it refers to.
    if (cache_.width == width)
        return cache_;
    Lines out;
    out.width = width;
    if (!text_.isEmpty()) {
        // Line feeds are hard breaks; the layout knows them as line separators.
        QString text = text_;
        text.replace(QLatin1Char('\n'), QChar::LineSeparator);
        QTextLayout layout(text, font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        QList<QPair<int, int>> ranges;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width must be set before the range is read, because it decides how much text the
            // line holds.
            line.setLineWidth(width);
            ranges.append({line.textStart(), line.textLength()});
        }
        layout.endLayout();

        const QFontMetricsF fm(font());
        auto shown = [&](int start, int length) {
            QString s = text.mid(start, length);
            while (!s.isEmpty() && (s.back() == QChar::LineSeparator || s.back().isSpace()))
                s.chop(1);
            return s;
        };
        // With a limit of 2 and 5 wrapped lines, two are kept and the second is built from
        // everything after the first.
        const bool cut = maxLines_ > 0 && ranges.size() > maxLines_;
        const qsizetype count = cut ? maxLines_ : ranges.size();
        for (qsizetype i = 0; i < count; ++i) {
            QString s;
            if (cut && i == count - 1) {
                // The last line takes what is left and ends in an ellipsis.
                QString rest = text.mid(ranges[i].first);
                rest.replace(QChar::LineSeparator, QLatin1Char(' '));
                s = fm.elidedText(rest, Qt::ElideRight, width);
                // This happens with short hard-broken lines: "a", "b", "c" with a limit of 1 join
                // to "a b c", which may fit whole, so an ellipsis is added and the text elided
                // again if needed.
                if (s == rest)   // the rest fits after all: still mark the cut
                    s = fm.elidedText(rest + QChar(0x2026), Qt::ElideRight, width);
            } else {
                s = shown(ranges[i].first, ranges[i].second);
            }
            out.texts.append(s);
            out.widths.append(fm.horizontalAdvance(s));
        }
        out.elided = cut;
    }
    cache_ = out;
    return cache_;
}

QStringList PlainTextBlock::displayedLines(int width) const
{
    return linesFor(width < 0 ? this->width() : width).texts;
}

bool PlainTextBlock::isElided(int width) const
{
    return linesFor(width < 0 ? this->width() : width).elided;
}

QRect PlainTextBlock::textRect() const
{
    const Lines& lines = linesFor(width());
    qreal widest = 0;
    for (qreal w : lines.widths)
        widest = qMax(widest, w);
    // Empty text gives a rectangle of height 0, whereas heightForWidth() still reserves one line.
    return QRect(0, 0, qMin(width(), int(std::ceil(widest))), int(lines.texts.size()) * lineAdvance());
}

int PlainTextBlock::heightForWidth(int width) const
{
    return qMax(1, int(linesFor(width).texts.size())) * lineAdvance();
}

QSize PlainTextBlock::sizeHint() const
{
    const int natural = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text_))) + 1;
    // Prefers a single line, up to 400 pixels: a natural width of 950 becomes 400, with the height
    // of the wrapped text.
    const int w = qBound(1, natural, 400);
    return {w, heightForWidth(w)};
}

QSize PlainTextBlock::minimumSizeHint() const
{
    return {1, lineAdvance()};
}

void PlainTextBlock::paintEvent(QPaintEvent*)
{
    const Lines& lines = linesFor(width());
    QPainter p(this);
    p.setFont(font());
    p.setPen(color_.isValid() ? color_ : palette().color(QPalette::WindowText));
    const QFontMetricsF fm(font());
    // For an advance of 24, ascent 13 and descent 4, the baseline below is 3.5 + 13 = 16.5.
    const int advance = lineAdvance();
    // Each line sits in the middle of its line box.
    const qreal baseline = (advance - (fm.ascent() + fm.descent())) / 2.0 + fm.ascent();
    for (qsizetype i = 0; i < lines.texts.size(); ++i)
        p.drawText(QPointF(0, i * advance + baseline), lines.texts[i]);
}

bool PlainTextBlock::overText(const QPoint& pos) const
{
    const Lines& lines = linesFor(width());
    const int advance = lineAdvance();
    const int row = pos.y() / advance;
    // The test for negative y is needed because integer division rounds toward zero: -5 / 20 is
    // row 0.
    if (pos.y() < 0 || row >= lines.texts.size())
        return false;
    return pos.x() >= 0 && pos.x() <= lines.widths[row];
}

void PlainTextBlock::mousePressEvent(QMouseEvent* event)
{
    if (clickable_ && event->button() == Qt::LeftButton && overText(event->position().toPoint())) {
        pressed_ = true;
        event->accept();
        return;
    }
    // An ignored press goes on to the parent, so clicks beside the text still reach whatever
    // contains this block.
    event->ignore();
}

void PlainTextBlock::mouseMoveEvent(QMouseEvent* event)
{
    if (clickable_) {
        if (overText(event->position().toPoint()))
            setCursor(Qt::PointingHandCursor);
        else
            unsetCursor();
    }
    if (!pressed_)
        event->ignore();
}

void PlainTextBlock::mouseReleaseEvent(QMouseEvent* event)
{
    if (!pressed_) {
        event->ignore();
        return;
    }
    // Cleared before the signal, as members must not be touched once a slot may have deleted the
    // widget.
    pressed_ = false;
    event->accept();
    // Releasing away from the text cancels the click.
    if (event->button() == Qt::LeftButton && overText(event->position().toPoint()))
        Q_EMIT clicked();   // may delete this widget; nothing follows
}

void PlainTextBlock::leaveEvent(QEvent* event)
{
    if (clickable_)
        unsetCursor();
    QWidget::leaveEvent(event);
}

void PlainTextBlock::changeEvent(QEvent* event)
{
    // A new font changes both the wrapping and the line height, so the cached lines no longer fit.
    if (event->type() == QEvent::FontChange)
        textChanged();
    QWidget::changeEvent(event);
}

} // namespace kestrova
