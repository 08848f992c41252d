#pragma once
// The geometry of the notes list: one column of cards as tall as the card
// delegate finds them, scrolled per pixel. Each row's top is kept from the
// heights the delegate keeps with the rows (RowOffsets), so that a row added,
// removed or changed costs a pass of additions over the rows after it, and a
// new answer of the search a read of the kept heights, where a QListView
// would ask the delegate for every row again. Rows shown get their exact
// heights before they are painted; the first row on screen stays in place
// when heights above it change.
#include "app/notes/note_card_delegate.h"
#include "app/notes/row_offsets.h"

#include <QAbstractItemView>

#include <vector>

namespace kestrova {

class CardColumnView : public QAbstractItemView {
    Q_OBJECT
public:
    explicit CardColumnView(QWidget* parent = nullptr);

    NoteCardDelegate* cardDelegate() const { return delegate_; }
    // The first row on screen, -1 when there is none.
    int firstVisibleRow() const;

    void setModel(QAbstractItemModel* model) override;
    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    void doItemsLayout() override;
    void reset() override;

protected:
    // Every row's height asked of the delegate again, keeping the first row
    // on screen where it is.
    void relayoutKeepingPlace();
    // Lays out the rows on screen that are not yet; when that changes
    // heights, keeps the first row's bottom edge where it was. Repeats until
    // the rows on screen are settled.
    void settleVisibleRows();
    // The exact height of one row, when only an estimate was kept.
    void measureRow(const QModelIndex& index);

    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& index) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void updateGeometries() override;
    void rowsInserted(const QModelIndex& parent, int first, int last) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;

private:
    int rowCount() const;
    // Every row's height from the delegate; for a hidden list once it is
    // shown (or asked for a row's place).
    void relayout();
    void layOut();
    void layOutIfStale() const;
    // Scrolls the current row into view, or to the top when there is none;
    // for a hidden list once it is shown.
    void showCurrentOrTop();
    void refreshHeights(int first, int count);
    // A row's rectangle in the list's own coordinates (0: the top of the
    // list): the card and the gap below, the outer margin with the first and
    // the last row.
    QRect itemRect(int row) const;
    int contentHeight() const;
    // The row at y in the list's own coordinates, -1 when there is none.
    int rowAtY(int y) const;

    NoteCardDelegate* delegate_;
    RowOffsets offsets_;
    std::vector<int> heights_;   // scratch for the delegate's answers
    QMetaObject::Connection removed_, layoutChanged_;
    bool synced_ = false;        // the layout that the base class owes is done
    bool stale_ = false;         // laid out while hidden: to be laid out again
    int laidOutWidth_ = -1;      // the viewport's width when the heights were asked
    bool settling_ = false;
    bool showCurrentOnShow_ = false; // the layout changed while hidden
};

} // namespace kestrova
