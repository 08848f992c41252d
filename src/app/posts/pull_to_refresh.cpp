/*
 * Turns wheel events and left-button drags on a scroll area's viewport into refreshRequested
 * signals. Both paths enter through eventFilter, build up pull_ and end in trigger() at
 * kThreshold. After that spent_ blocks further refreshes until reset(), which runs on a press at
 * the top or on the first wheel event of a new gesture.
 */
#include "app/posts/pull_to_refresh.h"

#include <QAbstractScrollArea>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

namespace kestrova {

PullToRefresh::PullToRefresh(QAbstractScrollArea* area)
    : QObject(area)
    , area_(area)
{
    area_->viewport()->installEventFilter(this);
}

bool PullToRefresh::atTop() const
{
    const QScrollBar* bar = area_->verticalScrollBar();
    return !bar || bar->value() <= bar->minimum();
}

void PullToRefresh::reset()
{
    pull_ = 0;
    dragging_ = false;
    spent_ = false;
}

void PullToRefresh::trigger()
{
    // The fields change before the signal goes out, so a slot that asks pullDistance() already
    // reads 0.
    spent_ = true;
    pull_ = 0;
    Q_EMIT refreshRequested();
}

bool PullToRefresh::wheel(QWheelEvent* event)
{
    const bool pause = !lastWheel_.isValid() || lastWheel_.elapsed() > kWheelPauseMs;
    // Restarted on each wheel event, so the pause is measured between neighbouring events and not
    // from the start of the gesture.
    lastWheel_.start();
    if (pause || event->phase() == Qt::ScrollBegin) {
        reset();
        scrolled_ = false;
    }
    // Trackpads report pixels; mouse wheels report notches of 120.
    const qreal dy = !event->pixelDelta().isNull() ? qreal(event->pixelDelta().y())
                                                   : event->angleDelta().y() / 120.0 * kPixelsPerNotch;
    if (!atTop() || dy < 0) {
        // The content scrolls: this gesture is no pull, even once it
        // reaches the top.
        scrolled_ = true;
        pull_ = 0;
        return false;
    }
    if (dy == 0 || scrolled_)
        return false;
    if (spent_)
        return true;   // the rest of a pull that has refreshed already
    // With a mouse wheel each full notch adds 40: the pull stands at 40, 80, then 120, and the
    // third notch refreshes.
    pull_ += dy;
    if (pull_ >= kThreshold)
        trigger();
    return true;
}

bool PullToRefresh::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != area_->viewport())
        return false;
    switch (event->type()) {
    case QEvent::Wheel:
        return wheel(static_cast<QWheelEvent*>(event));
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::LeftButton && atTop()) {
            reset();
            dragging_ = true;
            dragStart_ = e->globalPosition();
        }
        return false;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (!dragging_ || spent_ || !(e->buttons() & Qt::LeftButton))
            return false;
        // Measured from the press, not summed up: moving back up shrinks the pull, and above the
        // starting point it is 0.
        pull_ = qMax<qreal>(0, e->globalPosition().y() - dragStart_.y());
        if (pull_ >= kThreshold) {
            dragging_ = false;
            trigger();
        }
        return true;
    }
    case QEvent::MouseButtonRelease:
        dragging_ = false;
        pull_ = 0;
        return false;
    default:
        return false;
    }
}

} // namespace kestrova
