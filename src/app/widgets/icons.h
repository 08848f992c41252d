#pragma once
// The few Material-style icons the app draws itself.
#include <QColor>
#include <QIcon>

namespace kestrova::icons {

QIcon send(const QColor& color, bool mirrored = false);
QIcon save(const QColor& color);
QIcon remove(const QColor& color);   // the delete icon
QIcon moreVert(const QColor& color);

} // namespace kestrova::icons
