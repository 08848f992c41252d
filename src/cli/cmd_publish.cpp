#include "cli/cli.h"
#include "cli/notes_io.h"

#include <algorithm>

#include "core/wp_post_service.h"

#include <QNetworkAccessManager>

namespace kestrova::cli {

namespace {
const char* kPublishUsage =
    "Usage: kestrova-cli publish FILE ID --status publish|draft [--site URL]\n"
    "\n"
    "Sends the entry ID of the notes file FILE to the site as a post, as the\n"
    "app's \"Publish\" (--status publish) and \"un-Publish\" (--status draft)\n"
    "buttons do: the first entry with that id gives the address (href of its\n"
    "first link), the title (with its quotation marks) and the comment; a part\n"
    "the entry lacks is sent as \"kein href gefunden\", \"kein pgtit gefunden\" or\n"
    "\"kein comment gefunden\". The request carries the submission key of the\n"
    "settings (KESTROVA_SUBMISSION_KEY or publish/submissionKey).\n"
    "\n"
    "Prints the HTTP status code of the answer. The exit code is 0 for 200 and\n"
    "1 for any other code, for an unknown ID (nothing is sent), a missing\n"
    "submission key (nothing is sent) and a failed connection.\n";
} // namespace

int cmdPublish(CliContext& ctx, const QStringList& args)
{
    const QString command = QStringLiteral("publish");
    const ParsedArgs parsed = parseArgs(command, args, {"--status"});
    if (parsed.help) {
        ctx.out << kPublishUsage;
        return 0;
    }
    expectPositional(command, parsed, 2, QStringLiteral("FILE and ID"));
    const QString status = parsed.value(QStringLiteral("--status")).value_or(QString());
    if (status != QLatin1String("publish") && status != QLatin1String("draft"))
        throw CliError(QStringLiteral("publish needs --status publish or --status draft (see publish --help)"), 2);
    const QString path = parsed.positional[0];
    const QString id = parsed.positional[1];

    const std::unique_ptr<NotesStore> notes = openNotes(ctx, path, IfMissing::Fail);
    const NoteEntryList& entries = notes->entries();
    const auto entry = std::find_if(entries.begin(), entries.end(), [&](const NoteEntry& e) { return e.id == id; });
    if (entry == entries.end())
        throw CliError(QStringLiteral("%1: no entry with the id %2; nothing was sent").arg(path, id));

    const Settings& settings = ctx.settings();
    if (settings.submissionKey.isEmpty())
        throw CliError(QStringLiteral("no submission key is set (KESTROVA_SUBMISSION_KEY or publish/submissionKey "
                                      "in the config file); nothing was sent"));

    QNetworkAccessManager nam;
    QFuture<int> submission = submitPost(nam, settings, id, entry->address, entry->title, entry->comment, status);
    waitForFinished(submission);
    int code = 0;
    try {
        if (submission.resultCount() == 0) {
            submission.waitForFinished(); // rethrows the failure it holds
            throw SubmitError(QStringLiteral("no answer"));
        }
        code = submission.result();
    } catch (const SubmitError& e) {
        throw CliError(QStringLiteral("the post was not sent: %1").arg(oneLine(e.message())));
    }
    ctx.out << code << '\n';
    if (code != 200)
        throw CliError(QStringLiteral("the site answered with the status code %1").arg(code));
    return 0;
}

} // namespace kestrova::cli
