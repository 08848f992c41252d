#pragma once
// Dates and times in the app's own texts, in the form of the interface's
// locale (the default QLocale, which AppTranslations sets): German
// "18.12.2026 09:00", English (US) "12/18/2026 9:00 AM". Years have four
// digits. A note's stored date keeps the form of the notes format; these
// are for messages and fields only.
#include <QDateTime>
#include <QLocale>
#include <QString>

namespace kestrova {

// The locale's short date-and-time form, with four-digit years.
QString dateTimeFormat(const QLocale& locale = QLocale());
QString dateTimeText(const QDateTime& moment, const QLocale& locale = QLocale());
QString timeText(const QTime& time, const QLocale& locale = QLocale());

} // namespace kestrova
