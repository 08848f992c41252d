/*
 * Turns a stored entry back into the text the user typed, and builds a changed entry from such
 * text. wordingOf reads the note from the entry's HTML, because the plain comment field has lost
 * the line breaks. withWording goes the other way through makeNoteEntry and then carries over what
 * that does not set.
 */
#include "core/notes/note_wording.h"

#include "core/notes/notes_document.h"
#include "core/notes/quote_contexts.h"

#include <QRegularExpression>

namespace kestrova {

namespace {

QString unescaped(QString s)
{
    s.replace(QLatin1String("&lt;"), QLatin1String("<"));
    s.replace(QLatin1String("&gt;"), QLatin1String(">"));
    s.replace(QLatin1String("&quot;"), QLatin1String("\""));
    s.replace(QLatin1String("&nbsp;"), QString(QChar(0xA0)));
    // Comes last, so that "&amp;lt;" becomes "&lt;" and not "<".
    s.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return s;
}

// The markup inside the entry's comment element: after its start tag, up to
// the end tags that close it and the entry.
QString commentMarkupOf(const NoteEntry& entry)
{
    static const QString start = QStringLiteral("<div id=\"comment\">");
    static const QString end = QStringLiteral("</div></div>");
    const QStringView html = entry.html();
    const qsizetype at = html.lastIndexOf(start);
    // Markup of another shape falls back to the comment field, with the placeholder read as an
    // empty note.
    if (at < 0 || !html.endsWith(end))
        return entry.comment == kNoCommentText ? QString() : entry.comment;
    const qsizetype from = at + start.size();
    return html.sliced(from, html.size() - end.size() - from).toString();
}

} // namespace

QString entryDateText(const QDate& d)
{
    return d.toString(QStringLiteral("dd.MM.yyyy"));
}

NoteWording wordingOf(const NoteEntry& entry)
{
    static const QRegularExpression lineBreak(QStringLiteral(" ?<br(?: ?/)?>"), QRegularExpression::CaseInsensitiveOption);
    NoteWording w;
    w.date = entry.edited.isEmpty() ? entry.date : entry.edited;
    QString title = entry.title == kNoPageTitleText ? QString() : entry.title;
    // The length check keeps a title of one quotation mark from being cut to a negative length.
    if (title.size() >= 2 && title.startsWith(u'"') && title.endsWith(u'"'))
        title = title.sliced(1, title.size() - 2);
    w.title = title;
    QString markup = commentMarkupOf(entry);
    // Done before the references are resolved, so that an escaped "&lt;br&gt;" stays text and does
    // not become a line feed.
    markup.replace(lineBreak, QStringLiteral("\n"));
    w.note = unescaped(markup);
    return w;
}

NoteEntry withWording(const NoteEntry& entry, const NoteWording& wording, const QString& edited)
{
    // The contexts kept for quotes that the new wording still holds stay.
    return withWording(entry, wording, edited, keptQuoteContextsOf(entry));
}

NoteEntry withWording(const NoteEntry& entry, const NoteWording& wording, const QString& edited,
                      const std::vector<QuoteSelector>& contexts)
{
    QDate date = QDate::fromString(entry.date, QStringLiteral("dd.MM.yyyy"));
    // An id such as "05.03.2024.14.07.09.23" holds the date in its first ten characters.
    if (!date.isValid())
        date = QDate::fromString(entry.id.left(10), QStringLiteral("dd.MM.yyyy"));
    const QString address = entry.address == kNoHrefText ? QString() : entry.address;
    const QString kept = quoteContextsValue(contextsForNote(contexts, wording.note));
    // The id is passed in, so only the date of this midnight is used.
    NoteEntry made =
        makeNoteEntry(entry.id, QDateTime(date, QTime(0, 0)), address, wording.title, wording.note, kept).entry;
    if (!date.isValid())
        made.date = entry.date;
    // makeNoteEntry sets neither the edit date nor the tags; without these lines the stored tags
    // would be lost.
    made.edited = edited;
    made.tags = entry.tags;
    return made;
}

} // namespace kestrova
