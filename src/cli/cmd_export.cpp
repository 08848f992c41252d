#include "cli/cli.h"
#include "cli/notes_io.h"
#include "cli/tag_filter.h"

#include "core/interchange/csv_export.h"
#include "core/interchange/w3c_annotations.h"

#include "core/notes/note_quotes.h"

#include <QUrl>

#include <nlohmann/json.hpp>

#include <optional>

namespace kestrova::cli {

namespace {
const char* kExportUsage =
    "Usage: kestrova-cli export FILE --format html|json|markdown|csv|w3c [--url URL]\n"
    "                           [--tag TAG]\n"
    "\n"
    "Prints the entries of the notes file FILE on standard output, newest first:\n"
    "\n"
    "  html      the notes list document written back from its entries: the\n"
    "            outer HTML of each entry, joined with line feeds, as the app\n"
    "            stores the list after a removal (no line end is added)\n"
    "  json      a pretty-printed UTF-8 JSON array (two-space indent, ending in a\n"
    "            line feed) of objects with the members id, date, address,\n"
    "            title and comment, in this order, texts exactly as read\n"
    "  markdown  a list with one item per entry: [title](address) (date), then\n"
    "            the comment and the id; Markdown characters in the texts are\n"
    "            escaped, and only http and https addresses become links; the\n"
    "            comment's quote lines (\"> \" taken from the page) are Markdown\n"
    "            quotes, its other lines lines of text\n"
    "  csv       comma-separated values (RFC 4180, lines ended by CR LF): a\n"
    "            header line, then per entry id, created (ISO 8601), date,\n"
    "            address, title, note, quotes and tags; a field that starts\n"
    "            like a spreadsheet formula (= + - @) gets a leading '\n"
    "  w3c       a W3C Web Annotation AnnotationCollection (JSON-LD): each\n"
    "            entry an Annotation with the note as its commenting body, its\n"
    "            tags as tagging bodies, and its page as target, with a\n"
    "            TextQuoteSelector per quote; `import` reads it back\n"
    "\n"
    "With --url, only the entries of that page (as `show --url` lists them);\n"
    "with --tag, only those that carry the tag.\n"
    "\n"
    "An export is plain text: the notes are no longer encrypted in it.\n"
    "\n"
    "The password is FILE's name.\n";

// Backslash-escapes what Markdown would read as markup. At the start of a
// line also what would open a block (heading, list, quote, rule).
QString escapeMarkdown(const QString& text, bool atLineStart)
{
    static const QString inlineSpecial = QStringLiteral("\\`*_[]<>&!|~");
    QString out;
    out.reserve(text.size() + 8);
    qsizetype i = 0;
    if (atLineStart && !text.isEmpty()) {
        static const QString blockStart = QStringLiteral("#+-=");
        if (blockStart.contains(text[0])) {
            out += u'\\';
            out += text[0];
            i = 1;
        } else {
            // "1." or "1)" would start an ordered list.
            qsizetype digits = 0;
            while (digits < text.size() && text[digits].isDigit() && text[digits].unicode() < 0x80)
                ++digits;
            if (digits > 0 && digits < text.size() && (text[digits] == u'.' || text[digits] == u')')) {
                out += text.first(digits);
                out += u'\\';
                out += text[digits];
                i = digits + 1;
            }
        }
    }
    for (; i < text.size(); ++i) {
        if (inlineSpecial.contains(text[i]))
            out += u'\\';
        out += text[i];
    }
    return out;
}

// The address as the target of a Markdown link: only http(s) addresses,
// percent-encoded so that no blank, angle bracket or parenthesis remains.
std::optional<QString> linkTarget(const QString& address)
{
    const QUrl url(address.trimmed());
    if (!url.isValid() || url.host().isEmpty()
        || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return std::nullopt;
    QString target = QString::fromLatin1(url.toEncoded());
    target.replace(QLatin1Char('('), QLatin1String("%28"));
    target.replace(QLatin1Char(')'), QLatin1String("%29"));
    return target;
}

// The comment of an entry with quote lines, line by line: each run of quote
// lines a Markdown quote with a blank line on either side (so that the next
// line is not read as part of it), the other lines text.
void appendCommentLines(QStringList& lines, const QStringList& comment)
{
    bool inQuote = false;
    for (const QString& line : comment) {
        const bool quote = isQuoteLine(line);
        if (quote != inQuote && (quote || lines.size() > 1))
            lines << QString();
        inQuote = quote;
        if (quote)
            lines << QStringLiteral("> ") + escapeMarkdown(quoteTextOf(line), false);
        else if (!line.isEmpty())
            lines << escapeMarkdown(line, true);
    }
    if (inQuote)
        lines << QString();
}

QString markdownItem(const NoteEntry& entry)
{
    const EntryView v = viewOf(entry);
    const QString title = oneLine(v.title);
    const QString address = oneLine(v.address);
    QStringList lines;
    QString head = QStringLiteral("- ");
    if (const auto target = linkTarget(address)) {
        const QString text = title.isEmpty() ? address : title;
        head += u'[' + escapeMarkdown(text, false) + QStringLiteral("](") + *target + u')';
    } else {
        head += escapeMarkdown(title, true);
        if (!address.isEmpty())
            lines << QStringLiteral("address: ") + escapeMarkdown(address, false);
    }
    if (!v.date.isEmpty())
        head += QStringLiteral(" (") + escapeMarkdown(oneLine(v.date), false) + u')';
    lines.prepend(head);
    if (!quotesOf(entry).isEmpty())
        appendCommentLines(lines, commentLinesOf(entry));
    else if (!v.comment.isEmpty())
        lines << escapeMarkdown(oneLine(v.comment), true);
    lines << QStringLiteral("id: ") + escapeMarkdown(oneLine(v.id), false);
    // A hard line break (two blanks) between the lines of one item.
    return lines.join(QStringLiteral("  \n  ")) + u'\n';
}

std::string utf8(const QString& s)
{
    return s.toStdString();
}

} // namespace

void printEntriesAs(CliContext& ctx, const QString& format, const NoteEntryList& entries)
{
    if (format == QLatin1String("html")) {
        ctx.out << writeBackNoteEntries(entries);
    } else if (format == QLatin1String("json")) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const NoteEntry& entry : entries) {
            const EntryView v = viewOf(entry);
            list.push_back(nlohmann::ordered_json{{"id", utf8(v.id)},
                                                  {"date", utf8(v.date)},
                                                  {"address", utf8(v.address)},
                                                  {"title", utf8(v.title)},
                                                  {"comment", utf8(v.comment)}});
        }
        ctx.out << QString::fromStdString(list.dump(2, ' ', false, nlohmann::json::error_handler_t::replace)) << '\n';
    } else if (format == QLatin1String("csv")) {
        ctx.out << notesAsCsv(noteRecordsOf(entries));
    } else if (format == QLatin1String("w3c")) {
        ctx.out << QString::fromUtf8(notesAsW3c(noteRecordsOf(entries), QStringLiteral("Kestrova")));
    } else {
        for (const NoteEntry& entry : entries)
            ctx.out << markdownItem(entry);
    }
}

int cmdExport(CliContext& ctx, const QStringList& args)
{
    const QString command = QStringLiteral("export");
    const ParsedArgs parsed = parseArgs(command, args, {"--format", "--url", "--tag"});
    if (parsed.help) {
        ctx.out << kExportUsage;
        return 0;
    }
    expectPositional(command, parsed, 1, QStringLiteral("exactly one FILE"));
    const QString format = parsed.value(QStringLiteral("--format")).value_or(QString());
    static const QStringList formats = {QStringLiteral("html"), QStringLiteral("json"), QStringLiteral("markdown"),
                                        QStringLiteral("csv"), QStringLiteral("w3c")};
    if (!formats.contains(format))
        throw CliError(QStringLiteral("export needs --format html, json, markdown, csv or w3c (see export --help)"), 2);

    const std::unique_ptr<NotesStore> notes = openNotes(ctx, parsed.positional.first(), IfMissing::Fail);
    std::vector<std::size_t> positions = positionsOfPage(*notes, parsed.value(QStringLiteral("--url")));
    keepTagged(*notes, positions, parsed.value(QStringLiteral("--tag")));
    NoteEntryList entries;
    for (std::size_t i : positions)
        entries.push_back(notes->entries()[i]);
    printEntriesAs(ctx, format, entries);
    return 0;
}

} // namespace kestrova::cli
