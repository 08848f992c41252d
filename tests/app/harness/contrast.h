#pragma once
// WCAG 2 contrast: the relative luminance of a colour and the ratio of two,
// translucent colours laid over what lies beneath them.
#include <QColor>
#include <algorithm>
#include <cmath>

namespace kestrova::test {

inline double luminance(const QColor& c)
{
    auto channel = [](int value) {
        const double v = value / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

// `top` drawn over the opaque `bottom`.
inline QColor over(const QColor& top, const QColor& bottom)
{
    const double a = top.alphaF();
    auto mix = [a](int t, int b) { return int(std::lround(a * t + (1 - a) * b)); };
    return QColor(mix(top.red(), bottom.red()), mix(top.green(), bottom.green()), mix(top.blue(), bottom.blue()));
}

// `a` on `background`, both possibly translucent, over the opaque `beneath`.
inline double contrast(const QColor& a, const QColor& background, const QColor& beneath = Qt::white)
{
    const QColor bg = over(background, beneath);
    const double x = luminance(over(a, bg));
    const double y = luminance(bg);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

} // namespace kestrova::test
