/*
 * Implements the anchor command, which reports where the quotes of a page's notes are found in a
 * saved copy of that page. It collects the quote selectors of the matching entries, has them all
 * placed against the page text in one call, and turns each result into a Line that both output
 * formats print from. The exit code is part of the result: 1 is kept for a quote that was not
 * found, so errors in usage or input have to use 2.
 */
#include "cli/cli.h"
#include "cli/notes_io.h"
#include "cli/saved_page.h"
#include "core/anchor/quote_context.h"
#include "core/notes/quote_contexts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace kestrova::cli {

namespace {
const char* kAnchorUsage =
    "Usage: kestrova-cli anchor FILE --url URL --page HTMLFILE [--format text|json]\n"
    "\n"
    "Looks for the quotes of the notes of the page URL in HTMLFILE (the page saved\n"
    "as HTML, UTF-8), as the app marks them in the page it shows. Per quote it\n"
    "prints the note's id, the quote and what became of it:\n"
    "  exact    its text where it was taken (the same context around it)\n"
    "  moved    its text elsewhere on the page\n"
    "  changed  other wording, close enough to be the same passage\n"
    "  orphan   not on the page any more\n"
    "and for a place the page's text found there with 32 characters before and\n"
    "after it, and its score (0 to 1). With --format json: an array of objects\n"
    "with the members id, quote, status, text, before, after (null for an orphan)\n"
    "and score.\n"
    "\n"
    "Exit code 0 when every quote was placed, 1 when one is an orphan, 2 for wrong\n"
    "usage or a file that cannot be read.\n";

// One quote's result, ready to print. When placed is false, text, before and after stay empty; the
// JSON output writes them as null, the text output leaves their row out. The order of the members
// matters, since cmdAnchor fills them by position.
struct Line {
    QString id, quote, status, text, before, after;
    double score = 0;
    bool placed = false;
};

} // namespace

int cmdAnchor(CliContext& ctx, const QStringList& args)
{
    const QString command = QStringLiteral("anchor");
    const ParsedArgs parsed = parseArgs(command, args, {"--url", "--page", "--format"});
    if (parsed.help) {
        ctx.out << kAnchorUsage;
        return 0;
    }
    expectPositional(command, parsed, 1, QStringLiteral("exactly one FILE"));
    const auto url = parsed.value(QStringLiteral("--url"));
    const auto pagePath = parsed.value(QStringLiteral("--page"));
    if (!url || !pagePath)
        throw CliError(QStringLiteral("anchor needs --url URL and --page HTMLFILE (see anchor --help)"), 2);
    // Without --format the output is text; other values than text and json are refused before a
    // file is read.
    const QString format = parsed.value(QStringLiteral("--format")).value_or(QStringLiteral("text"));
    if (format != QLatin1String("text") && format != QLatin1String("json"))
        throw CliError(QStringLiteral("anchor takes --format text or json (see anchor --help)"), 2);

    const SavedPage page = readSavedPage(*pagePath);
    std::unique_ptr<NotesStore> notes;
    // A CliError carries code 1 unless told otherwise, which here would read as an orphaned quote.
    // It is thrown again with the same message and code 2.
    try {
        notes = openNotes(ctx, parsed.positional.first(), IfMissing::Fail);
    } catch (const CliError& e) {
        throw CliError(e.message(), 2);
    }
    // Parallel lists: ids[i] is the entry that quotes[i] came from. An entry with three quotes
    // puts its id in three times, so the two must grow together.
    std::vector<QuoteSelector> quotes;
    std::vector<QString> ids;
    for (std::size_t i : positionsOfPage(*notes, url)) {
        const NoteEntry& entry = notes->entries()[i];
        for (QuoteSelector& s : quoteSelectorsOf(entry)) {
            quotes.push_back(std::move(s));
            ids.push_back(entry.id);
        }
    }
    const FoldedText folded(page.text);
    const std::vector<Anchor> anchors = anchorQuotes(folded, quotes);
    std::vector<Line> lines;
    bool orphan = false;
    // Relies on anchorQuotes giving one anchor per quote, in the order of the quotes; the index
    // ties anchor, quote and id together.
    for (std::size_t i = 0; i < anchors.size(); ++i) {
        const Anchor& a = anchors[i];
        Line l{ids[i], quotes[i].exact, anchorStatusName(a.status), {}, {}, {}, a.score, a.status != AnchorStatus::orphan};
        if (l.placed) {
            // Start and end count in page.text itself, not in the folded text, and end is
            // exclusive: 120 to 150 takes 30 characters. Runs of white space, line breaks
            // included, become one space, which keeps the output on one line.
            l.text = page.text.mid(a.start, a.end - a.start).simplified();
            l.before = contextBefore(page.text, a.start);
            l.after = contextAfter(page.text, a.end);
        }
        orphan = orphan || !l.placed;
        lines.push_back(std::move(l));
    }

    if (format == QLatin1String("json")) {
        QJsonArray array;
        for (const Line& l : lines) {
            QJsonObject o{{QStringLiteral("id"), l.id},         {QStringLiteral("quote"), l.quote},
                          {QStringLiteral("status"), l.status}, {QStringLiteral("score"), l.score}};
            // A default QJsonValue is null, so an orphan keeps all three members and readers of
            // the JSON need no test for missing keys.
            o.insert(QStringLiteral("text"), l.placed ? QJsonValue(l.text) : QJsonValue());
            o.insert(QStringLiteral("before"), l.placed ? QJsonValue(l.before) : QJsonValue());
            o.insert(QStringLiteral("after"), l.placed ? QJsonValue(l.after) : QJsonValue());
            array.append(o);
        }
        ctx.out << QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Indented));
    } else {
        // Only the text output says so in words; with json an empty array is printed. Either way
        // the exit code is 0, as no quote is an orphan.
        if (lines.empty())
            ctx.out << "The notes of " << *url << " hold no quotes.\n";
        for (const Line& l : lines) {
            ctx.out << l.id << "  " << l.status << "  \"" << l.quote << "\"\n";
            if (l.placed)
                ctx.out << "    … " << l.before << "‹" << l.text << "›" << l.after << " …  (score "
                        << QString::number(l.score, 'f', 2) << ")\n";
        }
    }
    return orphan ? 1 : 0;
}

} // namespace kestrova::cli
