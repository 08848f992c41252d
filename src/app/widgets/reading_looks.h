#pragma once
// The style sheet of the reading looks ("Dunkel", "Hoher Kontrast"): every
// control framed in a colour that stands out from its background, a focus
// mark wider than the frame and in a colour of its own, the home screen's
// parts in the look's colours. The looks' values are AppTheme::darkLook()
// and AppTheme::highContrastLook().
#include "app/widgets/app_theme.h"

#include <QString>

namespace kestrova {

QString readingLookStyleSheet(const ThemeData& theme);

// The frame of a control in a reading look, for a widget's own style sheet:
// `selector` framed, its focus mark wider and in the focus colour; the frame
// and the mark take the same room, so focus moves nothing.
QString readingLookFrame(const LookColors& colors, const QString& selector, int radius = 4);

} // namespace kestrova
