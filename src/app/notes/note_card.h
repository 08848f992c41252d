#pragma once
// One card of the notes tab: the entry's markup as rich text, its links and
// its id, and the layout of the card at a given width. Made lazily for the
// cards on screen; the card delegate keeps a few of them.
#include "core/html/html_document.h"

#include <QColor>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QTextDocument>

#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace kestrova {

class NoteCard {
public:
    // `highlight`: words in search form (searchWords) whose places in the
    // text get the highlight background. `lines` follow the entry's markup
    // as blocks of their own, in italics (note_card_lines.h).
    NoteCard(const HtmlElement& entry, const QFont& font, const QStringList& highlight = {},
             const QStringList& lines = {});

    // The background of a search match.
    static QColor highlightColor();

    const HtmlElement& entry() const { return entry_; }
    // The entry's id attribute, read when the card was made; nullopt when the
    // entry has none (its links are then plain text and its buttons idle).
    const std::optional<QString>& entryId() const { return id_; }
    // The entry's `a` elements in document order; a link's place in the
    // rendered text carries its index into this list.
    const std::vector<HtmlElement>& links() const { return links_; }

    // Lays the text out for `width` pixels (cheap when unchanged).
    void setTextWidth(int width);
    int textWidth() const { return width_; }
    // Height of the laid-out text.
    int textHeight() const;

    // The index of the link under `pos` (text coordinates), or -1.
    int linkAt(const QPointF& pos) const;
    // Where link `index` starts: the part of its text on its first line, in
    // text coordinates; empty when the link shows no text.
    QRectF linkRect(int index) const;
    QString plainText() const { return document_->toPlainText(); }
    const QTextDocument& document() const { return *document_; }

    // Paints the text with its top left corner at (0, 0).
    void paintText(QPainter& painter, const QRectF& clip) const;

    // The markup the card renders for an entry: its outer HTML with each `a`
    // shown as its text content, as a link to "#<index>" in the link colour
    // without decoration when the entry has an id, as plain text otherwise.
    static QString renderMarkup(const HtmlElement& entry, bool withLinks, std::vector<HtmlElement>* links = nullptr);

private:
    HtmlElement entry_;
    std::optional<QString> id_;
    std::vector<HtmlElement> links_;
    std::unique_ptr<QTextDocument> document_;
    int width_ = -1;
};

} // namespace kestrova
