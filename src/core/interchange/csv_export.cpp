/*
 * Builds a CSV text row by row, a header and then one row per record, with header and data cells
 * passing through the same escaping on their way into one string.
 */
#include "core/interchange/csv_export.h"

namespace kestrova {

namespace {
QString csvField(QString field)
{
    static const QString formulaStart = QStringLiteral("=+-@\t\r");
    // The apostrophe goes in before the check for quoting, so it lands inside the quotes: =1,2
    // comes out as "'=1,2".
    if (!field.isEmpty() && formulaStart.contains(field[0]))
        field.prepend(u'\'');
    if (!field.contains(u',') && !field.contains(u'"') && !field.contains(u'\n') && !field.contains(u'\r'))
        return field;
    // Inner quotes are doubled before the outer pair goes on, or that pair would be doubled too:
    // a"b becomes "a""b".
    field.replace(QLatin1String("\""), QLatin1String("\"\""));
    return u'"' + field + u'"';
}

void appendLine(QString& out, const QStringList& fields)
{
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += u',';
        out += csvField(fields[i]);
    }
    out += QLatin1String("\r\n");
}
} // namespace

QString notesAsCsv(const std::vector<NoteRecord>& records)
{
    QString out;
    appendLine(out, {QStringLiteral("id"), QStringLiteral("created"), QStringLiteral("date"), QStringLiteral("address"),
                     QStringLiteral("title"), QStringLiteral("note"), QStringLiteral("quotes"), QStringLiteral("tags")});
    for (const NoteRecord& r : records) {
        QStringList quotes;
        for (const QuoteRecord& q : r.quotes)
            quotes << q.exact;
        QStringList tags;
        for (const QString& t : r.tags)
            tags << u'#' + t;
        // The order must match the header's columns.
        appendLine(out, {r.id, r.created.isValid() ? r.created.toString(Qt::ISODate) : QString(), r.date, r.address,
                         r.title, r.text, quotes.join(u'\n'), tags.join(u' ')});
    }
    return out;
}

} // namespace kestrova
