#pragma once
// The scrolling list of note cards. Only the cards on screen are made and
// laid out: a card's height is known once it has been on screen and is
// estimated until then, so showing a list of any length costs the same.
// Clicks on a card's links and buttons are reported as signals.
#include "core/notes_document.h"

#include <QAbstractScrollArea>
#include <QCache>
#include <QHash>
#include <QIcon>

#include <array>
#include <memory>
#include <vector>

namespace kestrova {

class NoteCard;

class NotesListView : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class Button { Remove = 0, Publish = 1, Unpublish = 2 };

    explicit NotesListView(QWidget* parent = nullptr);
    ~NotesListView() override;

    // Shows the entries of `entries`, which the view reads while painting
    // but does not own. Call again after every change of the list.
    void setEntries(const NoteElements* entries);
    int cardCount() const { return count_; }

    // Space around the list and below each card, in pixels.
    static constexpr int kOuterMargin = 10;
    static constexpr int kCardGap = 2;

    static QString buttonText(Button button);

    // Inspection (tests, accessibility). Rows are positions in the list;
    // rectangles and points are in viewport coordinates, and each call first
    // scrolls the card into view.
    void scrollToCard(int row);
    QRect cardRect(int row);
    QRect buttonRect(int row, Button button);
    // A point on the text of link `link` of a card; null when it shows none.
    QPoint linkPoint(int row, int link);
    // The card for a row, made on demand; valid until the next paint or call.
    const NoteCard* card(int row);
    // The first row on screen.
    int firstVisibleRow();

Q_SIGNALS:
    void linkTapped(const kestrova::HtmlElement& link);
    void linkMenuRequested(const kestrova::HtmlElement& entry, const QPoint& globalPos);
    void removeClicked(const kestrova::HtmlElement& entry);
    void publishClicked(const QString& id, const QString& status);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Heights of the rows with prefix sums (a Fenwick tree), so that the row
    // at a scroll offset and the offset of a row take O(log n).
    class Heights {
    public:
        void assign(const std::vector<int>& heights);
        int size() const { return int(values_.size()); }
        int at(int row) const { return values_[std::size_t(row)]; }
        void set(int row, int height);
        qint64 before(int row) const;   // sum of the rows above `row`
        qint64 total() const { return before(size()); }
        int rowAt(qint64 offset) const; // the row that covers `offset`

    private:
        std::vector<int> values_;
        std::vector<qint64> tree_;
    };

    struct Hit {
        enum class Kind { None, Link, Button };
        int row = -1;
        const void* entry = nullptr;
        Kind kind = Kind::None;
        int index = -1;   // link index, or the Button
        bool operator==(const Hit&) const = default;
    };

    NoteCard* cardFor(int row);
    int textWidth() const;
    int cardHeight(const NoteCard& card) const;
    int defaultEstimate() const;
    qint64 rowTop(int row) const;
    int rowAtY(qint64 y) const;
    qint64 contentHeight() const;
    qint64 maxY() const;
    int measure(int row);
    void rebuildHeights();
    void prepareVisible();
    void syncScrollBar();
    QRect buttonRectInCard(const QRect& card, Button button) const;
    void updateButtonMetrics();
    Hit hitTest(const QPoint& pos);
    void setHover(const Hit& hit);
    void paintCard(QPainter& painter, int row, const QRect& rect, const QRect& exposed);

    const NoteElements* entries_ = nullptr;
    int count_ = 0;
    std::shared_ptr<const HtmlDocument> shownDocument_;
    Heights heights_;
    QHash<const void*, int> knownHeights_;   // row heights measured at layoutWidth_
    qint64 measuredSum_ = 0;
    int measuredCount_ = 0;
    int estimate_ = 0;
    int layoutWidth_ = -1;
    QCache<const void*, NoteCard> cards_;
    qint64 y_ = 0;   // scroll offset of the viewport's top edge
    Hit hover_;
    Hit pressed_;
    std::array<QIcon, 3> icons_;
    std::array<QColor, 3> colors_;
    std::array<int, 3> buttonWidths_{};
    QFont buttonFont_;
};

} // namespace kestrova
