/*
 * Builds icons from vector paths instead of image files. Each public function passes a colour and
 * a function that makes its path to fromPath(), which paints it into one transparent pixmap per
 * size and collects them in a QIcon.
 */
#include "app/widgets/icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

namespace kestrova::icons {

namespace {

// Paints a path given in the 24x24 Material icon grid at a few sizes.
QIcon fromPath(const QColor& color, const std::function<QPainterPath()>& makePath, bool mirrored = false)
{
    QIcon icon;
    for (int size : {16, 24, 32, 48}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        // Maps the 24-unit grid to the pixmap, so one path serves all sizes: at 48 pixels each
        // unit is two pixels wide.
        p.scale(size / 24.0, size / 24.0);
        if (mirrored) {
            // Together these map x to 24 - x, so the tip of the send arrow moves from 23 to 1.
            p.translate(24, 0);
            p.scale(-1, 1);
        }
        QPainterPath path = makePath();
        // Areas covered twice become holes, which is how save() cuts out its details.
        path.setFillRule(Qt::OddEvenFill);
        p.fillPath(path, color);
        // The painter must finish with the pixmap before the icon takes it.
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

} // namespace

QIcon send(const QColor& color, bool mirrored)
{
    return fromPath(color, [] {
        QPainterPath p;
        p.moveTo(2.01, 21);
        p.lineTo(23, 12);
        p.lineTo(2.01, 3);
        p.lineTo(2, 10);
        p.lineTo(17, 12);
        p.lineTo(2, 14);
        p.closeSubpath();
        return p;
    }, mirrored);
}

QIcon save(const QColor& color)
{
    return fromPath(color, [] {
        QPainterPath p;
        p.moveTo(17, 3);
        p.lineTo(5, 3);
        p.quadTo(3, 3, 3, 5);
        p.lineTo(3, 19);
        p.quadTo(3, 21, 5, 21);
        p.lineTo(19, 21);
        p.quadTo(21, 21, 21, 19);
        p.lineTo(21, 7);
        p.closeSubpath();
        // The circle and the rectangle lie inside the body's outline, so the odd-even fill leaves
        // both transparent.
        p.addEllipse(QPointF(12, 16), 3, 3);
        p.addRect(5, 5, 10, 4);
        return p;
    });
}

QIcon remove(const QColor& color)
{
    return fromPath(color, [] {
        QPainterPath p;
        p.addRoundedRect(6, 7, 12, 14, 1.5, 1.5);
        QPainterPath lid;
        lid.moveTo(19, 4);
        lid.lineTo(15.5, 4);
        lid.lineTo(14.5, 3);
        lid.lineTo(9.5, 3);
        lid.lineTo(8.5, 4);
        lid.lineTo(5, 4);
        lid.lineTo(5, 6);
        lid.lineTo(19, 6);
        lid.closeSubpath();
        p.addPath(lid);
        return p;
    });
}

QIcon moreVert(const QColor& color)
{
    return fromPath(color, [] {
        QPainterPath p;
        p.addEllipse(QPointF(12, 6), 2, 2);
        p.addEllipse(QPointF(12, 12), 2, 2);
        p.addEllipse(QPointF(12, 18), 2, 2);
        return p;
    });
}

} // namespace kestrova::icons
