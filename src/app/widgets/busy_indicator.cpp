/*
 * Draws an arc whose position and length are computed anew in each paint from one looping 0-to-1
 * animation. Showing the widget starts the animation and hiding it stops it, so a hidden indicator
 * causes no repaints.
 */
#include "app/widgets/busy_indicator.h"

#include <QPainter>
#include <QPen>

namespace kestrova {

BusyIndicator::BusyIndicator(QWidget* parent)
    : QWidget(parent)
    , color_(QColor::fromRgba(0xFF2196F3))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(sizeHint());
    setAccessibleName(tr("Wird geladen"));
    animation_.setStartValue(0.0);
    animation_.setEndValue(1.0);
    animation_.setDuration(1400);
    animation_.setLoopCount(-1);
    connect(&animation_, &QVariantAnimation::valueChanged, this, [this]() { update(); });
}

void BusyIndicator::setColor(const QColor& color)
{
    color_ = color;
    update();
}

void BusyIndicator::paintEvent(QPaintEvent*)
{
    // One turn of the animation: the arc rotates twice while its length
    // swells from a short stroke to three quarters of the circle and back.
    const double t = animation_.currentValue().toDouble();
    // Rises from 0 to 1 and falls back. At t = 0.25 swell is 0.5, so the span is 145 degrees and
    // the start -180. At t = 0 and t = 1 the arc is the same, which hides the loop's seam.
    const double swell = t < 0.5 ? t * 2.0 : (1.0 - t) * 2.0;
    const int spanDegrees = 20 + int(250 * swell);
    const int startDegrees = -int(720 * t);

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(color_);
    pen.setWidthF(4.0);
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    const QRectF box = QRectF(rect()).adjusted(4, 4, -4, -4);
    // Qt takes angles in sixteenths of a degree.
    p.drawArc(box, startDegrees * 16, spanDegrees * 16);
}

void BusyIndicator::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    animation_.start();
}

void BusyIndicator::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    animation_.stop();
}

} // namespace kestrova
