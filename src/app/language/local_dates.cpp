#include "app/language/local_dates.h"

#include <QRegularExpression>

namespace kestrova {

namespace {
// No language chosen (the C locale): the interface's own, German.
QLocale chosen(const QLocale& locale)
{
    return locale.language() == QLocale::C ? QLocale(QLocale::German, QLocale::Germany) : locale;
}
} // namespace

QString dateTimeFormat(const QLocale& locale)
{
    QString format = chosen(locale).dateTimeFormat(QLocale::ShortFormat);
    // "yy" alone (not part of "yyyy") becomes "yyyy".
    static const QRegularExpression shortYear(QStringLiteral("(?<!y)yy(?!y)"));
    format.replace(shortYear, QStringLiteral("yyyy"));
    return format;
}

QString dateTimeText(const QDateTime& moment, const QLocale& locale)
{
    return chosen(locale).toString(moment.toLocalTime(), dateTimeFormat(locale));
}

QString timeText(const QTime& time, const QLocale& locale)
{
    return chosen(locale).toString(time, QLocale::ShortFormat);
}

} // namespace kestrova
