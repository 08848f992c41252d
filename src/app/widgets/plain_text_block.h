#pragma once
// A block of plain text that wraps to its width: never interprets markup,
// can stop after a number of lines with an ellipsis, can use a fixed line
// height, and can react to clicks on its text.
#include <QColor>
#include <QStringList>
#include <QWidget>

namespace kestrova {

class PlainTextBlock : public QWidget {
    Q_OBJECT
public:
    explicit PlainTextBlock(const QString& text = QString(), QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);

    QColor textColor() const { return color_; }
    void setTextColor(const QColor& color);

    // At most this many lines; the last one shown ends in an ellipsis when
    // text is cut off. 0: no limit.
    int maxLines() const { return maxLines_; }
    void setMaxLines(int lines);

    // Height of one line as a multiple of the font size; 0: the font's own
    // line spacing.
    double lineHeightFactor() const { return lineHeightFactor_; }
    void setLineHeightFactor(double factor);
    int lineAdvance() const;

    // Clicks on the text (not on the empty space beside it) emit clicked(),
    // and the pointer becomes a pointing hand over the text.
    bool isClickable() const { return clickable_; }
    void setClickable(bool clickable);

    // The lines as shown at the given width (default: the current width).
    QStringList displayedLines(int width = -1) const;
    // Whether text is cut off at the given width (default: the current width).
    bool isElided(int width = -1) const;
    // The area covered by the shown text at the current width.
    QRect textRect() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Lines {
        int width = -1;
        QStringList texts;
        QList<qreal> widths;
        bool elided = false;
    };
    const Lines& linesFor(int width) const;
    bool overText(const QPoint& pos) const;
    void textChanged();

    QString text_;
    QColor color_;
    int maxLines_ = 0;
    double lineHeightFactor_ = 0;
    bool clickable_ = false;
    bool pressed_ = false;
    mutable Lines cache_;
};

} // namespace kestrova
