/*
 * Sends one entry of a notes file to the site as a post. cmdPublish checks the options, finds the
 * entry, completes the settings with secrets from the keyring and then takes one of two ways. A
 * plain publish or draft goes through publishEntry with either publishing method; a request with
 * extra options or another status goes through publishRich, which needs the rest method and turns
 * category and tag names into ids first. Both ways wait for a future holding a PublishResult and
 * turn its failures into CliError. The checks run from cheap to costly: arguments, notes file,
 * keyring, network.
 */
#include "cli/cli.h"
#include "core/site/note_send_log.h"
#include "cli/notes_io.h"

#include "core/config/keyring.h"
#include "core/site/post_draft.h"
#include "core/site/post_id_map.h"
#include "core/site/wp_post_service.h"
#include "core/site/wp_terms.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>

#include <algorithm>

namespace kestrova::cli {

namespace {
const char* kPublishUsage =
    "Usage: kestrova-cli publish FILE ID --status publish|draft [--site URL]\n"
    "       kestrova-cli publish FILE ID --status draft|pending|publish|future\n"
    "                    [--title TITLE] [--category NAME]... [--tag NAME]...\n"
    "                    [--date \"YYYY-MM-DD HH:MM\"] [--format json]\n"
    "\n"
    "Sends the entry ID of the notes file FILE to the site as a post, as the\n"
    "app's \"Publish\" (--status publish) and \"un-Publish\" (--status draft)\n"
    "buttons do: the first entry with that id gives the address (href of its\n"
    "first link), the title and the comment; a part the entry lacks is sent as\n"
    "\"kein href gefunden\", \"kein pgtit gefunden\" or \"kein comment gefunden\".\n"
    "\n"
    "The publishing method of the settings (KESTROVA_PUBLISH_METHOD or\n"
    "publish/method) decides how: \"endpoint\" (the default) sends it to the site's\n"
    "submission endpoint with the submission key (KESTROVA_SUBMISSION_KEY, the\n"
    "keyring or publish/submissionKey), the title with its quotation marks;\n"
    "\"rest\" sends it to the WordPress REST API as the user KESTROVA_WP_USER or\n"
    "publish/user with the application password (KESTROVA_WP_APP_PASSWORD, the\n"
    "keyring or publish/appPassword), the title without the quotation marks, and\n"
    "updates the post it became last time instead of making a second one.\n"
    "\n"
    "With the rest method only:\n"
    "  --status pending     send it for review; --status future schedules it\n"
    "                       (needs --date)\n"
    "  --title TITLE        the post's title instead of the page title\n"
    "  --category NAME      a category of the site (repeatable); a name the site\n"
    "                       does not have is an error and nothing is sent\n"
    "  --tag NAME           a tag (repeatable); a missing tag is made when the\n"
    "                       user may\n"
    "  --date \"YYYY-MM-DD HH:MM\"\n"
    "                       when a scheduled post appears, in local time\n"
    "  --format json        print {\"id\":…,\"link\":…,\"status\":…} of the post\n"
    "Categories and tags not given stay as the post has them.\n"
    "\n"
    "Prints the HTTP status code of the answer (or the JSON object). The exit\n"
    "code is 0 for 200 (and 201 with rest) and 1 for any other code, for an\n"
    "unknown ID, category or tag (nothing is sent), a missing secret (nothing is\n"
    "sent) and a failed connection; 2 for wrong usage.\n";

// The statuses that --status accepts. Only draft and publish can be used with the endpoint method,
// because pending and future make the request a rich one.
const QStringList kStatuses{QStringLiteral("draft"), QStringLiteral("pending"), QStringLiteral("publish"),
                            QStringLiteral("future")};

// A future can finish without a result, when it was cancelled or when it holds an exception.
// Calling result() on a cancelled one is not allowed, so the count is checked first and both cases
// become a CliError.
template <typename T>
T waitedResult(const QFuture<T>& future)
{
    waitForFinished(future);
    if (future.resultCount() == 0)
        throw CliError(QStringLiteral("the site gave no answer; nothing was sent"));
    return future.result();
}

// What the user asked for beyond entry and status. An unset title means the page title, and empty
// lists mean that no terms are looked up. cmdPublish sets the date exactly when the status is
// future.
struct RichOptions {
    std::optional<QString> title;
    QStringList categories;
    QStringList tags;
    std::optional<QDateTime> date;
    bool json = false;
};

// The ids of the named categories, all of which the site must have.
QList<qint64> categoryIds(const WpRestClient& client, const QStringList& names)
{
    // The whole category list is fetched once and the names are matched against it here, unlike
    // tagIds, which searches the site name by name.
    const TermsResult all = waitedResult(fetchAllTerms(client, QStringLiteral("categories")));
    if (!all.error.isEmpty())
        throw CliError(QStringLiteral("the categories cannot be read: %1; nothing was sent").arg(oneLine(all.error)));
    QList<qint64> ids;
    // Unknown names are collected instead of failing at the first one, so a single message lists
    // them all, in quotes and separated by commas.
    QStringList unknown;
    for (const QString& name : names) {
        if (const auto term = termNamed(all.terms, name)) {
            // Two names can lead to the same term, for instance when an option is repeated; its id
            // is then kept once, at the place of its first mention.
            if (!ids.contains(term->id))
                ids << term->id;
        } else {
            unknown << QStringLiteral("\"%1\"").arg(name);
        }
    }
    if (!unknown.isEmpty())
        throw CliError(QStringLiteral("the site has no category %1; nothing was sent")
                           .arg(oneLine(unknown.join(QStringLiteral(", ")))));
    return ids;
}

// The ids of the named tags; a tag the site lacks is made.
QList<qint64> tagIds(const WpRestClient& client, const QStringList& names)
{
    QList<qint64> ids;
    for (const QString& name : names) {
        // A blank name is wrong usage, hence exit code 2, and is caught before a search or a new
        // tag is requested for it.
        if (name.trimmed().isEmpty())
            throw CliError(QStringLiteral("--tag needs a name"), 2);
        const TermsResult found = waitedResult(searchTerms(client, QStringLiteral("tags"), name));
        if (!found.error.isEmpty())
            throw CliError(QStringLiteral("the tags cannot be read: %1; nothing was sent").arg(oneLine(found.error)));
        // The search may return several terms, so termNamed picks the one that counts as this
        // name. Only when there is none is the tag created.
        std::optional<WpTerm> term = termNamed(found.terms, name);
        if (!term) {
            const TermResult made = waitedResult(createTerm(client, QStringLiteral("tags"), name));
            // An empty term means that creating it failed, for example because the user may not
            // make tags; the reason is in the error text.
            if (!made.term)
                throw CliError(QStringLiteral("the tag \"%1\" cannot be made: %2; nothing was sent")
                                   .arg(oneLine(name), oneLine(made.error)));
            term = made.term;
        }
        if (!ids.contains(term->id))
            ids << term->id;
    }
    return ids;
}

// Builds a PostDraft from the entry and the options and sends it with publishDraft. cmdPublish
// calls it only with the rest method and with user and application password filled in. The terms
// are resolved before the draft is sent, so an unknown category or a failing tag throws while the
// post is still unsent.
int publishRich(CliContext& ctx, const Settings& settings, const NoteEntry& entry, const PostMapKey& key,
                const QString& status, const RichOptions& options)
{
    // Asked before the client is built, so a problem with the credentials ends the command without
    // a request.
    if (const auto problem = WpRestClient::credentialsProblem(settings))
        throw CliError(oneLine(*problem) + QStringLiteral(" Nothing was sent."));
    QNetworkAccessManager nam;
    const WpRestClient client(nam, settings);
    PostDraft draft;
    draft.entryId = entry.id;
    draft.pageAddress = entry.address;
    // The fingerprint is taken from the entry's own title, not from --title, so it stays the same
    // when the same note is sent under another title.
    draft.noteFingerprint = noteFingerprint(entry.address, entry.title, entry.comment);
    // A --title that was given wins, even an empty one, since value_or looks only at whether the
    // option is set.
    draft.title = options.title.value_or(plainPageTitle(entry.title));
    draft.content = entry.comment;
    draft.status = status;
    draft.date = options.date;
    // The site is asked for terms only when names were given. Otherwise the draft's fields stay at
    // their defaults, which is how a post keeps the categories and tags it has.
    if (!options.categories.isEmpty())
        draft.categories = categoryIds(client, options.categories);
    if (!options.tags.isEmpty())
        draft.tags = tagIds(client, options.tags);

    PublishResult result;
    try {
        QFuture<PublishResult> sent = publishDraft(nam, settings, PostIdMap(defaultPostIdMapFile()), draft, key);
        waitForFinished(sent);
        // result() needs a result to return. A future that failed holds its exception instead,
        // which waitForFinished throws again; the SubmitError after it covers a future that ended
        // with neither, such as a cancelled one. The catch below handles both.
        if (sent.resultCount() == 0) {
            sent.waitForFinished(); // rethrows the failure it holds
            throw SubmitError(QStringLiteral("no answer"));
        }
        result = sent.result();
    } catch (const SubmitError& e) {
        throw CliError(QStringLiteral("the post was not sent: %1").arg(oneLine(e.message())));
    }
    // An answer that is not ok counts as a failure here, although the connection worked. The
    // status code goes only into the error message, so the normal output stays empty.
    if (!result.ok)
        throw CliError(QStringLiteral("the site answered with the status code %1: %2")
                           .arg(result.status)
                           .arg(oneLine(result.error)));
    if (options.json) {
        // The compact form keeps the object on a single line, which suits scripts that read the
        // output line by line.
        const QJsonObject out{{QStringLiteral("id"), result.postId},
                              {QStringLiteral("link"), result.link},
                              {QStringLiteral("status"), result.postStatus}};
        ctx.out << QJsonDocument(out).toJson(QJsonDocument::Compact) << '\n';
    } else {
        ctx.out << result.status << '\n';
    }
    return 0;
}

} // namespace

// Besides checking, this decides which way the request takes. Wrong combinations of options exit
// with code 2; an unknown id or a missing secret is an ordinary failure. Each of these ends the
// command before a request goes to the site.
int cmdPublish(CliContext& ctx, const QStringList& args)
{
    const QString command = QStringLiteral("publish");
    // The empty list is the place for flags without a value, where remove passes --all. The last
    // list names the options that may be repeated; they are read with all() instead of value().
    const ParsedArgs parsed = parseArgs(command, args, {"--status", "--title", "--date", "--format"}, {},
                                        {"--category", "--tag"});
    if (parsed.help) {
        ctx.out << kPublishUsage;
        return 0;
    }
    expectPositional(command, parsed, 2, QStringLiteral("FILE and ID"));
    const QString status = parsed.value(QStringLiteral("--status")).value_or(QString());
    if (!kStatuses.contains(status))
        throw CliError(QStringLiteral("publish needs --status draft, pending, publish or future (see publish --help)"), 2);
    RichOptions rich;
    rich.title = parsed.value(QStringLiteral("--title"));
    rich.categories = parsed.all(QStringLiteral("--category"));
    rich.tags = parsed.all(QStringLiteral("--tag"));
    if (const auto format = parsed.value(QStringLiteral("--format"))) {
        if (*format != QLatin1String("json"))
            throw CliError(QStringLiteral("--format knows only json (see publish --help)"), 2);
        rich.json = true;
    }
    if (const auto date = parsed.value(QStringLiteral("--date"))) {
        // The text carries no time zone, so Qt reads it as local time.
        QDateTime local = QDateTime::fromString(date->trimmed(), QStringLiteral("yyyy-MM-dd HH:mm"));
        if (!local.isValid())
            throw CliError(QStringLiteral("--date needs the form \"YYYY-MM-DD HH:MM\" (local time)"), 2);
        // Date and status future require each other: this check rejects a date with another
        // status, and the else branch below rejects future without a date.
        if (status != QLatin1String("future"))
            throw CliError(QStringLiteral("--date goes with --status future"), 2);
        // The parsed time has no seconds, so the current minute already counts as past: at
        // 14:30:20 the value 14:30 is refused and 14:31 is accepted.
        if (local <= QDateTime::currentDateTime())
            throw CliError(QStringLiteral("--date %1 lies in the past; nothing was sent").arg(*date), 2);
        rich.date = local;
    } else if (status == QLatin1String("future")) {
        throw CliError(QStringLiteral("--status future needs --date \"YYYY-MM-DD HH:MM\""), 2);
    }
    // True as soon as something is asked for that publishEntry has no parameter for, or the status
    // is pending or future. "--status draft" alone is not rich; "--status draft --tag news" is.
    const bool isRich = rich.title || !rich.categories.isEmpty() || !rich.tags.isEmpty() || rich.date || rich.json
                        || status == QLatin1String("pending") || status == QLatin1String("future");

    const QString path = parsed.positional[0];
    const QString id = parsed.positional[1];

    // Only publishing needs a secret: the keyring is asked here, not for every command.
    Settings settings = ctx.settings();
    // Refused before the notes file is opened. Leaving the extra options out silently would send a
    // post that differs from what was asked for.
    if (isRich && settings.publishMethod == PublishMethod::endpoint)
        throw CliError(QStringLiteral("--title, --category, --tag, --date, --format and the statuses pending and "
                                      "future need the rest publishing method (KESTROVA_PUBLISH_METHOD=rest or "
                                      "publish/method=rest); the endpoint takes the entry as it is. Nothing was sent"),
                       2);

    const std::unique_ptr<NotesStore> notes = openNotes(ctx, path, IfMissing::Fail);
    const NoteEntryList& entries = notes->entries();
    // Ids need not be unique, and the first match is the one that is sent. The iterator points
    // into the store's list, so the store has to stay alive and unchanged until the end.
    const auto entry = std::find_if(entries.begin(), entries.end(), [&](const NoteEntry& e) { return e.id == id; });
    if (entry == entries.end())
        throw CliError(QStringLiteral("%1: no entry with the id %2; nothing was sent").arg(path, id));

    // The secrets go into the local settings. This comes after the entry was found, so a mistyped
    // id does not make the keyring ask for a password.
    applyKeyringSecrets(settings, *makeDesktopKeyring());
    // These two checks must follow the keyring step, since it can supply the values they look for.
    // Only the secrets of the chosen method are required.
    if (settings.publishMethod == PublishMethod::endpoint && settings.submissionKey.isEmpty())
        throw CliError(QStringLiteral("no submission key is set (KESTROVA_SUBMISSION_KEY, the keyring or "
                                      "publish/submissionKey in the config file); nothing was sent"));
    if (settings.publishMethod == PublishMethod::rest && (settings.wpUser.isEmpty() || settings.appPassword.isEmpty()))
        throw CliError(QStringLiteral("the rest publishing method needs a user (KESTROVA_WP_USER or publish/user) and "
                                      "an application password (KESTROVA_WP_APP_PASSWORD, the keyring or "
                                      "publish/appPassword); nothing was sent"));
    // The distance from the beginning is the entry's position counted from 0: the third entry
    // gives 2.
    const PostMapKey key = postMapKeyOf(entries, std::size_t(entry - entries.begin()));
    if (isRich)
        return publishRich(ctx, settings, *entry, key, status, rich);

    QNetworkAccessManager nam;
    QFuture<PublishResult> submission = publishEntry(nam, settings, PostIdMap(defaultPostIdMapFile()), id,
                                                     entry->address, entry->title, entry->comment, status, key);
    waitForFinished(submission);
    PublishResult result;
    try {
        // As in publishRich: a future without a result either throws the failure it holds or is
        // reported as having no answer.
        if (submission.resultCount() == 0) {
            submission.waitForFinished(); // rethrows the failure it holds
            throw SubmitError(QStringLiteral("no answer"));
        }
        result = submission.result();
    } catch (const SubmitError& e) {
        throw CliError(QStringLiteral("the post was not sent: %1").arg(oneLine(e.message())));
    }
    // The code is printed before it is judged, so the output holds it for a refused request too: a
    // 403 prints "403" and then fails with the message below.
    ctx.out << result.status << '\n';
    // The hint is added after a colon only when there is one, so the message never ends in a bare
    // colon.
    if (!result.ok)
        throw CliError(QStringLiteral("the site answered with the status code %1").arg(result.status)
                       + (result.hint.isEmpty() ? QString() : QStringLiteral(": ") + result.hint));
    return 0;
}

} // namespace kestrova::cli
