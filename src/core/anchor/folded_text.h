#pragma once
// A page's text as quotes are compared with it: blanks left out (white
// space, soft hyphens, zero-width marks) and each character lower-cased
// where its lower case is one character, so that line breaks, markup
// between words and case never decide whether a passage is there. Every
// folded character remembers where it stands in the text it came from.
#include <QString>
#include <QStringView>

#include <QtGlobal>

#include <vector>

namespace kestrova {

// Whether `c` is left out of folded text.
bool isFoldedBlank(QChar c);

// `text` folded (see above).
QString foldText(QStringView text);

class FoldedText {
public:
    FoldedText() = default;
    explicit FoldedText(QStringView raw);

    const QString& text() const { return text_; }
    qsizetype size() const { return text_.size(); }
    // Where the folded character at `at` (0 <= at < size()) stands in the raw text.
    qsizetype rawAt(qsizetype at) const { return rawAt_[std::size_t(at)]; }
    // The folded position of the first folded character at or after raw
    // position `raw` (size() when there is none).
    qsizetype foldedAt(qsizetype raw) const;

private:
    QString text_;
    std::vector<qint32> rawAt_; // a page's text is far shorter than 2^31
};

} // namespace kestrova
