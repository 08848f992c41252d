#pragma once
// The scrolling list of note cards (card_column_view.h): the card delegate,
// scrolled per pixel, its text in the theme's body size. Clicks on a card's links and buttons and the keys of
// the current card are reported as signals with the row's model index.
//
// Keys: Up/Down, Page Up/Down, Home/End move the current card; Return opens
// its first link as a click does; Delete removes it as "Entfernen" does; the
// context menu key asks for its menu ("Löschen", "Bearbeiten", …); Ctrl+P
// asks for its send dialog ("Veröffentlichen …") while the cards show that
// button. F2, a double click on a card's text (not its links or buttons)
// and editCard() open the card's editor over it (note_card_editor.h).
//
// Accessibility: the list, each card and each of its three buttons are
// accessible objects (notes_list_accessible.h); a button's press action
// does what clicking it does.
#include "app/notes/card_column_view.h"

namespace kestrova {

class NoteCard;

class NotesListView : public CardColumnView {
    Q_OBJECT
public:
    using Button = NoteCardDelegate::Button;

    explicit NotesListView(QWidget* parent = nullptr);
    ~NotesListView() override;

    int cardCount() const;
    static QString buttonText(Button button) { return NoteCardDelegate::buttonText(button); }

    // Inspection (tests, benchmarks). Rows are rows of the view's model;
    // rectangles and points are in viewport coordinates, and each call first
    // scrolls the card into view.
    void scrollToCard(int row);
    QRect cardRect(int row);
    QRect buttonRect(int row, Button button);
    // A point on the text of link `link` of a card; null when it shows none.
    QPoint linkPoint(int row, int link);
    // The card for a row, laid out; valid until the list changes.
    const NoteCard* card(int row);

    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

    // Geometry of a row where it stands now, in viewport coordinates,
    // without scrolling (the rectangles the delegate paints).
    QRect cardRectAt(const QModelIndex& index) const;
    QRect buttonRectAt(const QModelIndex& index, Button button) const;
    // Does what a click on the button of a row does: asks to remove the
    // entry, to send it as "publish" / "draft", or to open its send dialog. Nothing for a card
    // without an entry id. The row may be gone when this returns.
    void activateButton(const QModelIndex& index, Button button);
    // The quotes changed on the page shown, for the cards (null: none).
    void setQuoteChanges(QuoteChanges* changes);
    // Opens the editor of a card with an entry id; false for any other.
    bool editCard(const QModelIndex& index);
    // The row of the current card while it alone is leaving the model (a
    // changed entry leaves and comes back at its place), else -1. Read it
    // when the row has come back: the view has moved the current card on.
    int leavingCurrentRow() const { return leavingCurrentRow_; }

Q_SIGNALS:
    void linkTapped(const QModelIndex& index, int link);
    // The card's menu, asked for by a right click on the card or by the
    // menu key (then at its first link).
    void linkMenuRequested(const QModelIndex& index, const QPoint& globalPos);
    void removeRequested(const QModelIndex& index);
    void publishRequested(const QModelIndex& index, const QString& status);
    // "Veröffentlichen …": the send dialog for the row's entry.
    void composeRequested(const QModelIndex& index);
    // A click on a tag chip of a card (without "#").
    void tagClicked(const QString& tag);
    // "Zitat übernehmen" on a card whose quote changed on the page.
    void takeQuoteRequested(const QModelIndex& index);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void updateGeometries() override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int first, int last) override;

private:
    using Hit = NoteCardDelegate::Hit;
    Hit hitAt(const QPoint& pos, QModelIndex* index = nullptr) const;
    void setHover(const QModelIndex& index, const Hit& hit);

    NoteCardDelegate* delegate_;   // the view's card delegate
    QPersistentModelIndex hoverIndex_;
    Hit hover_;
    QPersistentModelIndex pressedIndex_;
    Hit pressed_;
    int leavingCurrentRow_ = -1;
};

} // namespace kestrova
