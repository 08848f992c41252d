#include "core/interchange/note_export.h"

#include "core/interchange/csv_export.h"
#include "core/interchange/w3c_annotations.h"
#include "core/notes/note_quotes.h"
#include "core/notes/note_tags.h"
#include "core/notes/one_line.h"
#include "core/notes/notes_document.h"
#include "core/notesfile/file_bytes.h"
#include "core/notesfile/notes_file_errors.h"

#include <QUrl>

#include <nlohmann/json.hpp>

namespace kestrova {

namespace {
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
    const NoteEntry& v = entry;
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
    // The stored tags as hashtags, after the remark that carries its own.
    QStringList tags;
    for (const QString& t : v.tags) {
        if (!containsTag(hashtagsOf(v.comment), t))
            tags << u'#' + escapeMarkdown(t, false);
    }
    if (!tags.isEmpty())
        lines << tags.join(u' ');
    lines << QStringLiteral("id: ") + escapeMarkdown(oneLine(v.id), false);
    // A hard line break (two blanks) between the lines of one item.
    return lines.join(QStringLiteral("  \n  ")) + u'\n';
}

std::string utf8(const QString& s)
{
    return s.toStdString();
}

QByteArray notesAsJson(const NoteEntryList& entries)
{
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const NoteEntry& v : entries) {
        nlohmann::ordered_json note{{"id", utf8(v.id)},
                                    {"date", utf8(v.date)},
                                    {"address", utf8(v.address)},
                                    {"title", utf8(v.title)},
                                    {"comment", utf8(v.comment)}};
        // Every tag of a note that has any: the stored ones and the comment's.
        if (const QStringList tags = tagsOf(v); !tags.isEmpty()) {
            nlohmann::ordered_json tagList = nlohmann::ordered_json::array();
            for (const QString& t : tags)
                tagList.push_back(utf8(t));
            note["tags"] = tagList;
        }
        list.push_back(std::move(note));
    }
    return QByteArray::fromStdString(list.dump(2, ' ', false, nlohmann::json::error_handler_t::replace)) + '\n';
}
} // namespace

std::optional<ExportFormat> exportFormatNamed(QStringView name)
{
    const std::pair<const char16_t*, ExportFormat> names[] = {
        {u"markdown", ExportFormat::Markdown}, {u"html", ExportFormat::Html}, {u"csv", ExportFormat::Csv},
        {u"json", ExportFormat::Json},         {u"w3c", ExportFormat::W3c},
    };
    for (const auto& [n, format] : names) {
        if (name == QStringView(n))
            return format;
    }
    return std::nullopt;
}

QString exportFileExtension(ExportFormat format)
{
    switch (format) {
    case ExportFormat::Markdown:
        return QStringLiteral("md");
    case ExportFormat::Html:
        return QStringLiteral("html");
    case ExportFormat::Csv:
        return QStringLiteral("csv");
    case ExportFormat::Json:
        return QStringLiteral("json");
    case ExportFormat::W3c:
        return QStringLiteral("jsonld");
    }
    return {};
}

QByteArray exportNotes(const NoteEntryList& entries, ExportFormat format)
{
    switch (format) {
    case ExportFormat::Html:
        return writeBackNoteEntries(entries).toUtf8();
    case ExportFormat::Json:
        return notesAsJson(entries);
    case ExportFormat::Csv:
        return notesAsCsv(noteRecordsOf(entries)).toUtf8();
    case ExportFormat::W3c:
        return notesAsW3c(noteRecordsOf(entries), QStringLiteral("Kestrova"));
    case ExportFormat::Markdown:
        break;
    }
    QString out;
    for (const NoteEntry& entry : entries)
        out += markdownItem(entry);
    return out.toUtf8();
}

QString writeExportFile(const QString& path, const QByteArray& bytes)
{
    try {
        writeFileAtomically(path, bytes);
        return {};
    } catch (const NotesFileError& e) {
        return QString::fromStdString(e.what());
    }
}

} // namespace kestrova
