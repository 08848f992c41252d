#pragma once
// Paints one row of the notes list as a card: the entry's markup as rich
// text with its links, the search matches highlighted, and the three buttons
// at the end. A card is as tall as its text at the view's width. A row that
// has not been laid out yet gets a height estimated from its texts (lines of
// the average character width, each exactly as tall as a laid-out line), the
// first 10,000 of a layout at least, the rest that of a card of three lines,
// so a list of any length is laid out at the cost of a few steps a row;
// then, in slices of a few milliseconds between the events, every estimated
// row gets its exact height (from NoteCardMetrics, a few microseconds, for
// entries as saves write them; by laying the card out for others), and
// rowsMeasured() tells the view to lay its rows out once more. From then on
// the heights, and the scroll bar's range, stay as they are while the list
// is scrolled. A change of width measures every row again the same way.
#include "app/notes/quote_changes.h"
#include "core/notes/notes_document.h"

#include <QCache>
#include <QHash>
#include <QIcon>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QTimer>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class QAbstractItemView;

namespace kestrova {

class NoteCard;
class NoteCardEditing;
class NoteCardMetrics;
class NoteRows;
class TagColors;
struct NoteCardChip;

class NoteCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Button { Remove = 0, Publish = 1, Unpublish = 2, Compose = 3 };
    // The part of a card under a point.
    struct Hit {
        enum class Kind { None, Card, Link, Button, TakeQuote, Chip };
        Kind kind = Kind::None;
        int index = -1;   // link index, the Button, or the chip (note_card_chips.h)
        bool operator==(const Hit&) const = default;
    };

    // `view` is the view that shows the rows; its viewport's width is the
    // cards' width.
    explicit NoteCardDelegate(QAbstractItemView* view);
    ~NoteCardDelegate() override;

    // Space around the list and below each card, in pixels.
    static constexpr int kOuterMargin = 10;
    static constexpr int kCardGap = 2;

    static QString buttonText(Button button);

    // Whether the cards show the "Veröffentlichen …" button.
    void setComposeVisible(bool visible);
    bool composeVisible() const { return composeVisible_; }
    // The buttons a card shows: 3, or 4 with "Veröffentlichen …".
    int buttonCount() const { return composeVisible_ ? 4 : 3; }

    // The rows of `model` as plain values: for its indexes the delegate
    // reads the entry and its key from `rows` instead of through the
    // model's roles (which serve any other model).
    void setRows(const QAbstractItemModel* model, NoteRows* rows);

    // The colours of the tag chips (may be null: plain chips).
    void setTagColors(const TagColors* colors);
    // The tag of chip `chip` of a row; empty when there is none.
    QString chipTag(const QRect& item, const QModelIndex& index, int chip) const;

    // Words in search form to highlight (searchWords); cards are made anew.
    void setHighlight(const QStringList& words);

    // The quotes changed on the page shown: their cards show it, with the
    // button "Zitat übernehmen" (note_card_quote_strip.h).
    void setQuoteChanges(QuoteChanges* changes) { quoteChanges_ = changes; }
    // The changed quotes of a row's note; null when it has none.
    const std::vector<QuoteChanges::Change>* quoteChangesOf(const QModelIndex& index) const;
    QRect takeQuoteRect(const QRect& item, const QModelIndex& index) const;

    // The card of a row, laid out at the current width; made on demand and
    // kept for a while. Null for an invalid index.
    const NoteCard* card(const QModelIndex& index) const;
    // Lays a row out if it has not been at this width; true when that found
    // a height other than the estimate (so the view must lay its rows out
    // again).
    bool measure(const QModelIndex& index) const;

    // Geometry inside the rectangle `item` the view gives a row.
    QRect cardRect(const QRect& item, const QModelIndex& index) const;
    QRect buttonRect(const QRect& item, const QModelIndex& index, Button button) const;
    // Where link `link` of a row starts (its text on its first line); null
    // when it shows none.
    QPoint linkPoint(const QRect& item, const QModelIndex& index, int link) const;
    Hit hitTest(const QRect& item, const QModelIndex& index, const QPoint& pos) const;

    // The part under the pointer and the part pressed, drawn as hovered /
    // pressed.
    void setHover(const QModelIndex& index, const Hit& hit);
    void setPressed(const QModelIndex& index, const Hit& hit);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The height of a row without the list's outer margins (which sizeHint
    // adds to the first and the last row), and the same for the rows
    // `first` .. `first + count - 1` of the view's model, in `out`.
    int rowHeight(const QModelIndex& index) const;
    void rowHeights(int first, int count, std::vector<int>& out) const;

    // Editing a card in place (note_card_editing.h): the view's edit(index)
    // opens the editor over the card, which grows to the editor's height.
    NoteCardEditing* editing() const { return editing_; }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

    // Forgets every layout (after a change of font).
    void clearLayouts();

    // True while rows with an estimated height wait to be measured.
    bool isMeasuring() const;

Q_SIGNALS:
    // Every row of the view's model now has its exact height at the current
    // width; `changed` when some differ from the estimates handed out before
    // (the view must lay its rows out again).
    void rowsMeasured(bool changed);

private:
    quint64 keyOf(const QModelIndex& index) const;
    // The entry of a row when its model hands it out plainly; null otherwise.
    const NoteEntry* entryOf(const QModelIndex& index) const;
    int textWidth() const;
    int estimateTextHeight(const QModelIndex& index) const;
    int estimateTextHeight(qint64 lineBreaks, qint64 comment, qint64 address, qint64 title) const;
    int textHeightFor(const QModelIndex& index) const;
    void checkWidth() const;
    void updateButtonMetrics();
    int exactTextHeight(const QModelIndex& index) const;
    void scheduleMeasuring() const;
    void measureSlice();
    QRect buttonRectInCard(const QRect& card, Button button) const;
    std::array<int, 4> buttonWidthsFor(int cardWidth) const;

    // The tag chips of a card, in its button row left of the buttons.
    std::vector<NoteCardChip> chipsOf(const QRect& card, const QModelIndex& index) const;
    int quoteStripHeight(const QModelIndex& index) const;
    QRect quoteStripInCard(const QRect& card) const;

    // The card's height: its text's (and the strip of a changed quote's),
    // or its editor's while that is taller.
    int cardHeightAt(const QModelIndex& index) const;

    QAbstractItemView* view_;
    NoteCardEditing* editing_;
    const TagColors* tagColors_ = nullptr;
    QPointer<QuoteChanges> quoteChanges_;
    const QAbstractItemModel* rowsModel_ = nullptr;
    NoteRows* rows_ = nullptr;
    QStringList highlight_;
    // By the model's KeyRole (one entry while it is listed).
    mutable QCache<quint64, NoteCard> cards_;
    // Text height by KeyRole at width_: laid out (exact) or estimated.
    struct TextHeight {
        int value = 0;
        bool exact = false;
    };
    // For the rows of any other model than rowsModel_ (whose rows keep
    // their heights themselves).
    mutable QHash<quint64, TextHeight> textHeights_;
    // Marks the heights found at the current width and font.
    mutable int stamp_ = nextStamp();
    static int nextStamp();
    std::optional<TextHeight> storedHeight(const QModelIndex& index) const;
    void storeHeight(const QModelIndex& index, TextHeight height) const;
    mutable int averageCharWidth_ = 1;
    mutable int lineHeight_ = 1;   // of one laid-out line of the cards' font
    mutable std::unique_ptr<NoteCardMetrics> metrics_;   // for the cards' font
    QTimer* measureTimer_;
    mutable int measureRow_ = 0;
    mutable bool rescan_ = false;   // estimates were handed out during a pass
    bool measuredChanges_ = false;
    mutable int width_ = -1;
    std::array<QIcon, 4> icons_;
    std::array<QColor, 4> colors_;
    std::array<int, 4> buttonWidths_{};
    int iconButtonWidth_ = 0;   // a button without its label, on a narrow card
    bool composeVisible_ = false;
    QFont buttonFont_;
    QPersistentModelIndex hoverIndex_;
    Hit hover_;
    QPersistentModelIndex pressedIndex_;
    Hit pressed_;
};

} // namespace kestrova
