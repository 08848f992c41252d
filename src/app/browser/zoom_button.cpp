/*
 * Connects three keyboard actions and a clickable label to a PageZoom. Keys and clicks only call
 * its slots; the label changes when percentChanged comes back, so it also follows a zoom restored
 * by a page start. The PageZoom is not stored and must not be null, as its percent is read at
 * once.
 */
#include "app/browser/zoom_button.h"

#include "app/browser/page_zoom.h"
#include "app/widgets/app_theme.h"
#include "app/widgets/reading_looks.h"

#include <QAction>

namespace kestrova {

ZoomButton::ZoomButton(PageZoom* zoom, QWidget* parent)
    : QToolButton(parent)
{
    setObjectName(QStringLiteral("zoomButton"));
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setToolTip(tr("Zoom auf 100 % zurücksetzen (Strg+0)"));
    if (AppTheme::readingLook())
        setStyleSheet(readingLookFrame(AppTheme::colors(), QStringLiteral("QToolButton")));

    // The actions are children of the button but not added to it, because at 100 % the button is
    // hidden and its shortcuts would be dead.
    auto make = [this](const QString& name, const QString& text, const QList<QKeySequence>& keys) {
        auto* a = new QAction(text, this);
        a->setObjectName(name);
        a->setShortcuts(keys);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        return a;
    };
    // Ctrl+Plus is Ctrl+= on keyboards where "+" needs Shift.
    zoomInAction_ = make(QStringLiteral("zoom_in"), tr("Vergrößern"),
                         {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    zoomOutAction_ = make(QStringLiteral("zoom_out"), tr("Verkleinern"), {QKeySequence(Qt::CTRL | Qt::Key_Minus)});
    resetAction_ = make(QStringLiteral("zoom_reset"), tr("Originalgröße"), {QKeySequence(Qt::CTRL | Qt::Key_0)});
    connect(zoomInAction_, &QAction::triggered, zoom, &PageZoom::zoomIn);
    connect(zoomOutAction_, &QAction::triggered, zoom, &PageZoom::zoomOut);
    connect(resetAction_, &QAction::triggered, zoom, &PageZoom::reset);
    connect(this, &QToolButton::clicked, zoom, &PageZoom::reset);
    connect(zoom, &PageZoom::percentChanged, this, &ZoomButton::showPercent);
    // percentChanged reports changes only, so the starting value has to be fetched.
    showPercent(zoom->percent());
}

void ZoomButton::showPercent(int percent)
{
    // For 120 this gives "Zoom 120 %": arg() replaces %1 and leaves the last percent sign, which
    // no digit follows.
    setText(tr("Zoom %1 %").arg(percent));
    setAccessibleName(text());
    // Shown only inside its parent (without one it would be a window).
    if (percent == 100)
        hide();
    else if (parentWidget())
        show();
}

} // namespace kestrova
