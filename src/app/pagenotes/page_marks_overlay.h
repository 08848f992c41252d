#pragma once
// The marks of the page's quotes, drawn by the app in a layer of its own
// above the web view: the page's document, layout and scripts never see
// them. The boxes come from PageNotes (measured in the page's text, in the
// app's own script world); scrolling and zoom move them here, without
// asking the page anything. Exact and moved quotes have one shade, changed
// ones another; the hovered quote is outlined. The layer takes no input:
// the pointer reaches the page as before.
#include "core/notes/note_entry.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace kestrova {

class PageNotes;

class PageMarksOverlay : public QWidget {
    Q_OBJECT
public:
    // Covers `view` (the web view's widget) and follows its size.
    PageMarksOverlay(PageNotes* notes, QWidget* view);

    void setColours(const QColor& exact, const QColor& changed);
    // The shade of a note's placed quotes when it has one of its own (the
    // colour of its first coloured tag); changed quotes keep theirs.
    void setNoteColour(std::function<std::optional<QColor>(const NoteEntry&)> colour);
    QColor exactColour() const { return exact_; }
    QColor changedColour() const { return changed_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PageNotes* notes_;
    QPointer<QWidget> view_;
    QColor exact_ = QColor(255, 221, 51, 110);
    QColor changed_ = QColor(80, 170, 255, 100);
    std::function<std::optional<QColor>(const NoteEntry&)> noteColour_;
};

} // namespace kestrova
