/*
 * Adds a note that quotes a passage of a saved HTML page. The passage is first made into a quote
 * line; the text of that line is searched for in the page, and the selector found there is stored
 * with the note. These checks all come before the notes file is opened, so a passage that is empty
 * or not in the page changes nothing. The file is saved only when the store accepted the entry.
 */
#include "cli/cli.h"
#include "cli/notes_io.h"
#include "cli/saved_page.h"
#include "core/anchor/quote_context.h"
#include "core/notes/note_quotes.h"
#include "core/notes/quote_contexts.h"

#include <QDateTime>

namespace kestrova::cli {

namespace {
const char* kQuoteUsage =
    "Usage: kestrova-cli quote FILE --url URL --page HTMLFILE --text PASSAGE [--note REMARK]\n"
    "                          [--title TITLE]\n"
    "\n"
    "Adds a note entry for the page URL that quotes PASSAGE, as taking a quote in\n"
    "the app does: the note is the quote line (\"> \" and PASSAGE with its white\n"
    "space collapsed, cut at 1,000 characters) and, on the next line, REMARK.\n"
    "HTMLFILE is the page saved as HTML (UTF-8): PASSAGE is looked up in its text\n"
    "(blanks and case aside), and the 32 characters of that text before and after\n"
    "it and its position are kept with the note, so that the quote is found again\n"
    "when the page changes (see anchor). The title is TITLE, else the page's own.\n"
    "\n"
    "Exit code 2 when the page's text holds no such passage (nothing is added),\n"
    "or for wrong usage; otherwise as add.\n";
} // namespace

int cmdQuote(CliContext& ctx, const QStringList& args)
{
    const QString command = QStringLiteral("quote");
    const ParsedArgs parsed = parseArgs(command, args, {"--url", "--page", "--text", "--note", "--title"});
    if (parsed.help) {
        ctx.out << kQuoteUsage;
        return 0;
    }
    expectPositional(command, parsed, 1, QStringLiteral("exactly one FILE"));
    const auto url = parsed.value(QStringLiteral("--url"));
    const auto pagePath = parsed.value(QStringLiteral("--page"));
    const auto passage = parsed.value(QStringLiteral("--text"));
    if (!url || !pagePath || !passage)
        throw CliError(QStringLiteral("quote needs --url URL, --page HTMLFILE and --text PASSAGE (see quote --help)"), 2);
    const QString line = quoteLineOf(*passage);
    if (line.isEmpty())
        throw CliError(QStringLiteral("the passage is empty: nothing to quote"), 2);

    const SavedPage page = readSavedPage(*pagePath);
    // The search uses the text of the finished quote line, not the raw argument, so the stored
    // context belongs to exactly what the note shows, also when a long passage was cut.
    const std::optional<QuoteSelector> found = quoteInPage(page.text, quoteTextOf(line));
    if (!found)
        throw CliError(QStringLiteral("the text of %1 holds no such passage: nothing added").arg(*pagePath), 2);

    const QString remark = parsed.value(QStringLiteral("--note")).value_or(QString());
    // The passage "a  b" gives the line "> a b", with the remark on the line below; without a
    // remark no line feed is added.
    const QString note = remark.isEmpty() ? line : line + u'\n' + remark;
    // Stays unset when neither the option nor the page gives a title.
    std::optional<QString> title = parsed.value(QStringLiteral("--title"));
    if (!title && !page.title.isEmpty())
        title = page.title;

    const QString path = parsed.positional.first();
    bool existed = false;
    const std::unique_ptr<NotesStore> notes = openNotes(ctx, path, IfMissing::StartEmpty, &existed);
    // A refused entry is not an error: the command says so and returns 0 without saving.
    if (!notes->addEntry(QDateTime::currentDateTime(), *url, title, note, quoteContextsValue({*found}))) {
        ctx.out << "The note is already in " << path << ": nothing added.\n";
        return 0;
    }
    // New entries go to the front of the list, so the id of the one just added is read there.
    const QString id = notes->entries().front().id;
    saveNotes(*notes);
    ctx.out << "Added entry " << id << " to " << path << (existed ? "." : " (new file).") << '\n';
    return 0;
}

} // namespace kestrova::cli
