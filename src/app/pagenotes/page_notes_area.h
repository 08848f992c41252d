#pragma once
// The web view with the side panel of the page's notes on its right
// (resizable by the splitter handle, closable, its width and whether it is
// open remembered between runs), the control beside the note field that
// tells how many notes the page has and opens the panel, and the action
// "Als Zitat übernehmen" (the view's context menu and Ctrl+Shift+Q), the
// keys from mark to mark (F8, Shift+F8), and the layer of the marks above
// the view.
#include "app/pagenotes/page_notes_parts.h"
#include "core/notes/note_entry.h"

#include <QSplitter>

class QAction;
class QPlainTextEdit;
class QToolButton;

namespace kestrova {

class PageMarksOverlay;
class PageNotesPanel;

class PageNotesArea : public QSplitter {
    Q_OBJECT
public:
    // `view` is the web view (may be null). The quote action is added to
    // `shortcutHost`.
    PageNotesArea(const PageNotesParts& parts, QWidget* view, QWidget* shortcutHost, QWidget* parent = nullptr);
    ~PageNotesArea() override;

    // The panel of the page's notes, made when it first shows (or is asked for).
    PageNotesPanel* panel();
    // "1 Notiz zu dieser Seite", "%n Notizen zu dieser Seite"; hidden when
    // the page has none. Clicking it opens or closes the panel.
    QToolButton* countButton() const { return countButton_; }
    QAction* quoteAction() const { return quoteAction_; }
    // F8 and Shift+F8: the page to its next or previous mark.
    QAction* nextMarkAction() const { return nextMarkAction_; }
    QAction* previousMarkAction() const { return previousMarkAction_; }
    // The layer the marks are drawn in (null without a view).
    PageMarksOverlay* marks() const { return marks_; }
    // The field that gets the focus after a quote is taken.
    void setNoteField(QPlainTextEdit* field) { noteField_ = field; }

    // Whether the reader keeps the panel open; it shows on pages with notes.
    bool isPanelOpen() const;
    void setPanelOpen(bool open);
    // The text of the count control for `count` notes (empty for none).
    static QString countText(int count);

protected:
    bool event(QEvent* event) override;

private:
    void updateCount(int count);
    void showPanel();
    void showNote(const NoteEntry& entry, bool activated);
    void takeQuote();
    void remember();
    void applyTheme();

    PageNotesParts parts_;
    PageMarksOverlay* marks_ = nullptr;
    QPlainTextEdit* noteField_ = nullptr;
    PageNotesPanel* panel_ = nullptr;
    QToolButton* countButton_ = nullptr;
    QAction* quoteAction_ = nullptr;
    QAction* nextMarkAction_ = nullptr;
    QAction* previousMarkAction_ = nullptr;
    bool restoring_ = false;
    bool panelWanted_ = false;
};

} // namespace kestrova
