/*
 * Turns stored note entries into the plain records that the exports share. noteRecordOf takes the
 * moment from the entry's id, strips what surrounds a stored title and reads text, quotes and
 * tags; noteRecordsOf does this for a list and keeps its order. What is unknown stays empty or
 * invalid.
 */
#include "core/interchange/note_record.h"

#include "core/notes/note_quotes.h"
#include "core/notes/note_tags.h"
#include "core/notes/notes_document.h"
#include "core/notes/page_index.h"
#include "core/notes/quote_contexts.h"

namespace kestrova {

// Splits the number two digits at a time below the year: 20240305140709 gives 2024-03-05 and
// 14:07:09. A moment of 0, or digits that form no real date such as month 13, give an invalid
// QDateTime.
QDateTime createdOfId(const QString& id)
{
    const qint64 moment = entryMoment(id);
    if (moment == 0)
        return {};
    // yyyyMMddhhmmss as a number.
    const QDate date(int(moment / 10000000000LL), int(moment / 100000000LL % 100), int(moment / 1000000 % 100));
    const QTime time(int(moment / 10000 % 100), int(moment / 100 % 100), int(moment % 100));
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time);
}

QString unquotedTitle(const QString& storedTitle)
{
    // The length check keeps a title that is one lone quotation mark, which both starts and ends
    // with it, from being cut to nothing.
    if (storedTitle.size() >= 2 && storedTitle.startsWith(u'"') && storedTitle.endsWith(u'"'))
        return storedTitle.mid(1, storedTitle.size() - 2);
    return storedTitle;
}

QString remarkWithoutQuotes(const QString& text)
{
    QStringList kept;
    for (const QString& line : text.split(u'\n')) {
        // Trimmed for the test alone: an indented quote line is dropped too, while a kept line
        // goes in as written.
        if (!isQuoteLine(line.trimmed()))
            kept << line;
    }
    return kept.join(u'\n').trimmed();
}

NoteRecord noteRecordOf(const NoteEntry& entry)
{
    NoteRecord record;
    record.id = entry.id;
    record.created = createdOfId(entry.id);
    record.date = entry.date;
    record.address = entry.address;
    // The stand-in for a page without a title is no title of the page.
    record.title = unquotedTitle(entry.title);
    if (record.title == kNoTitleText)
        record.title.clear();
    // Only a comment with line breaks needs its markup read for its lines.
    const QStringList lines = entry.html().contains(u"<br") ? commentLinesOf(entry) : QStringList{entry.comment};
    record.text = lines.isEmpty() ? entry.comment : lines.join(u'\n');
    if (entry.comment.contains(u'>'))
        record.quotes = quoteSelectorsOf(entry);
    record.tags = tagsOf(entry);
    return record;
}

std::vector<NoteRecord> noteRecordsOf(const NoteEntryList& entries)
{
    std::vector<NoteRecord> records;
    records.reserve(entries.size());
    for (const NoteEntry& entry : entries)
        records.push_back(noteRecordOf(entry));
    return records;
}

} // namespace kestrova
