/*
 * Paints translucent rounded boxes over a web view from the quote list that PageNotes holds. No
 * geometry is cached here: the signals of PageNotes and the colour setters only request a repaint,
 * and paintEvent then reads the quotes, the scroll position and the hovered index afresh. An event
 * filter on the covered widget keeps the layer's size and stacking in step with it.
 */
#include "app/pagenotes/page_marks_overlay.h"

#include "app/pagenotes/page_notes.h"
#include "app/services/web_view_controller.h"

#include <QEvent>
#include <QPainter>

namespace kestrova {

PageMarksOverlay::PageMarksOverlay(PageNotes* notes, QWidget* view)
    : QWidget(view)
    , notes_(notes)
    , view_(view)
{
    setObjectName(QStringLiteral("pageMarks"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    view->installEventFilter(this);
    setGeometry(view->rect());
    raise();
    auto redraw = [this]() { update(); };
    connect(notes_, &PageNotes::boxesChanged, this, redraw);
    connect(notes_, &PageNotes::marksApplied, this, redraw);
    show();
}

void PageMarksOverlay::setNoteColour(std::function<std::optional<QColor>(const NoteEntry&)> colour)
{
    noteColour_ = std::move(colour);
    update();
}

void PageMarksOverlay::setColours(const QColor& exact, const QColor& changed)
{
    exact_ = exact;
    changed_ = changed;
    update();
}

// The raise is queued because ChildAdded can arrive while the new child is still being
// constructed; by the next turn of the event loop it has its place in the stack.
bool PageMarksOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view_ && event->type() == QEvent::Resize)
        setGeometry(view_->rect());
    // The engine adds its own widget to the view: the layer stays on top.
    if (watched == view_ && event->type() == QEvent::ChildAdded)
        QMetaObject::invokeMethod(this, &QWidget::raise, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

void PageMarksOverlay::paintEvent(QPaintEvent*)
{
    WebViewController* view = notes_->view();
    if (!view)
        return;
    const QPointF scroll = notes_->scrollPosition();
    const qreal zoom = view->zoomFactor();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto& quotes = notes_->quotes();
    for (std::size_t q = 0; q < quotes.size(); ++q) {
        const PageNotes::Quote& quote = quotes[q];
        if (!quote.placed())
            continue;
        QColor colour = quote.status == AnchorStatus::changed ? changed_ : exact_;
        if (quote.status != AnchorStatus::changed && noteColour_)
            colour = noteColour_(quote.entry).value_or(colour);
        const bool hovered = int(q) == notes_->hovered();
        for (const QRectF& box : quote.boxes) {
            // Document to widget coordinates: a 40 x 20 box at (100, 500) with scroll (0, 400) and
            // zoom 1.5 is drawn at (150, 150), 60 x 30 large.
            const QRectF shown((box.topLeft() - scroll) * zoom, box.size() * zoom);
            if (!shown.intersects(rect()))
                continue;
            // The outline is built from red, green and blue alone, so it is opaque while the fill
            // keeps the colour's alpha.
            painter.setPen(hovered ? QPen(QColor(colour.red(), colour.green(), colour.blue()), 2) : Qt::NoPen);
            painter.setBrush(colour);
            painter.drawRoundedRect(shown, 2, 2);
        }
    }
}

} // namespace kestrova
