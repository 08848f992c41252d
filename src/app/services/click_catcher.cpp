/*
 * Holds back a left press on a caught spot until it is clear whether it becomes a click or a drag.
 * The press waits in press_: a release turns it into a click for the app, a long enough move sends
 * it on to the page.
 */
#include "app/services/click_catcher.h"

#include <QApplication>
#include <QMouseEvent>

namespace kestrova {

ClickCatcher::ClickCatcher() = default;
ClickCatcher::~ClickCatcher() = default;

bool ClickCatcher::filter(QObject* target, QMouseEvent* event, const QPointF& pos)
{
    if (replaying_)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        press_.reset();
        if (event->button() != Qt::LeftButton || !catches_ || !catches_(pos))
            return false;
        // The event belongs to the caller and ends with this call, so a copy is kept.
        press_.reset(static_cast<QMouseEvent*>(event->clone()));
        return true;
    case QEvent::MouseButtonDblClick:
        return event->button() == Qt::LeftButton && catches_ && catches_(pos);
    case QEvent::MouseMove:
        if (press_ && (event->buttons() & Qt::LeftButton)
            && (event->position() - press_->position()).manhattanLength() >= QApplication::startDragDistance()) {
            // A drag, not a click: the page selects from where it began.
            const std::unique_ptr<QMouseEvent> press = std::move(press_);
            // sendEvent delivers at once and may lead back into filter(), which would catch the
            // same press again without this flag.
            replaying_ = true;
            QCoreApplication::sendEvent(target, press.get());
            replaying_ = false;
        }
        return false;
    case QEvent::MouseButtonRelease:
        if (!press_ || event->button() != Qt::LeftButton)
            return false;
        press_.reset();
        if (clicked_)
            clicked_(pos);
        return true;
    default:
        return false;
    }
}

} // namespace kestrova
