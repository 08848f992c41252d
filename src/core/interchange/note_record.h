#pragma once
// A note as it leaves the app or comes in: plain texts, no markup. What
// every export writes and every import reads, so that the forms agree on
// what a note is.
#include "core/anchor/quote_anchor.h"
#include "core/notes/note_entry.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

namespace kestrova {

// A quote: the passage (a cut one ends in "…"), the page's text just before
// and after it where known, and its position in the page's text.
using QuoteRecord = QuoteSelector;

struct NoteRecord {
    QString id;          // the entry id (empty for a note that comes in)
    QDateTime created;   // local time the note was saved; invalid when unknown
    QString date;        // dd.MM.yyyy as the entry shows it
    QString address;     // the page the note is about
    QString title;       // the page's title, without the quotation marks it is stored with
    QString text;        // the note as typed: its lines joined with line feeds
    std::vector<QuoteRecord> quotes;
    QStringList tags;    // without "#"
};

// The record of an entry.
NoteRecord noteRecordOf(const NoteEntry& entry);
std::vector<NoteRecord> noteRecordsOf(const NoteEntryList& entries);

// The moment an entry id names, as local time; invalid when it names none.
QDateTime createdOfId(const QString& id);

// The page title as typed: without the quotation marks around it.
QString unquotedTitle(const QString& storedTitle);

// The lines of the text that are not quote lines, joined with line feeds and
// trimmed: the remark without what was taken from the page.
QString remarkWithoutQuotes(const QString& text);

} // namespace kestrova
