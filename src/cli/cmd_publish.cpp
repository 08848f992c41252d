#include "cli/cli.h"
#include "cli/notes_io.h"

#include "core/config/keyring.h"
#include "core/site/post_id_map.h"
#include "core/site/wp_post_service.h"

#include <QNetworkAccessManager>

#include <algorithm>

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
    "\"kein comment gefunden\".\n"
    "\n"
    "The publishing method of the settings (KESTROVA_PUBLISH_METHOD or\n"
    "publish/method) decides how: \"endpoint\" (the default) sends it to the site's\n"
    "submission endpoint with the submission key (KESTROVA_SUBMISSION_KEY, the\n"
    "keyring or publish/submissionKey); \"rest\" sends it to the WordPress REST\n"
    "API as the user KESTROVA_WP_USER or publish/user with the application\n"
    "password (KESTROVA_WP_APP_PASSWORD, the keyring or publish/appPassword), and\n"
    "updates the post it became last time instead of making a second one.\n"
    "\n"
    "Prints the HTTP status code of the answer. The exit code is 0 for 200 (and\n"
    "201 with rest) and 1 for any other code, for an unknown ID (nothing is\n"
    "sent), a missing secret (nothing is sent) and a failed connection.\n";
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

    // Only publishing needs a secret: the keyring is asked here, not for every command.
    Settings settings = ctx.settings();
    applyKeyringSecrets(settings, *makeDesktopKeyring());
    if (settings.publishMethod == PublishMethod::endpoint && settings.submissionKey.isEmpty())
        throw CliError(QStringLiteral("no submission key is set (KESTROVA_SUBMISSION_KEY, the keyring or "
                                      "publish/submissionKey in the config file); nothing was sent"));
    if (settings.publishMethod == PublishMethod::rest && (settings.wpUser.isEmpty() || settings.appPassword.isEmpty()))
        throw CliError(QStringLiteral("the rest publishing method needs a user (KESTROVA_WP_USER or publish/user) and "
                                      "an application password (KESTROVA_WP_APP_PASSWORD, the keyring or "
                                      "publish/appPassword); nothing was sent"));

    QNetworkAccessManager nam;
    QFuture<PublishResult> submission = publishEntry(nam, settings, PostIdMap(defaultPostIdMapFile()), id,
                                                     entry->address, entry->title, entry->comment, status,
                                                     postMapKeyOf(entries, std::size_t(entry - entries.begin())));
    waitForFinished(submission);
    PublishResult result;
    try {
        if (submission.resultCount() == 0) {
            submission.waitForFinished(); // rethrows the failure it holds
            throw SubmitError(QStringLiteral("no answer"));
        }
        result = submission.result();
    } catch (const SubmitError& e) {
        throw CliError(QStringLiteral("the post was not sent: %1").arg(oneLine(e.message())));
    }
    ctx.out << result.status << '\n';
    if (!result.ok)
        throw CliError(QStringLiteral("the site answered with the status code %1").arg(result.status)
                       + (result.hint.isEmpty() ? QString() : QStringLiteral(": ") + result.hint));
    return 0;
}

} // namespace kestrova::cli
