/*
 * Fetches the site's posts and prints them as blocks of labelled lines. The fetch is asynchronous;
 * the command waits for it and then unpacks the future into a list of posts, an error text and the
 * number of posts left out. No list at all is a failure and throws, while an empty list is a
 * normal answer with its own message and exit code 0.
 */
#include "cli/cli.h"
#include "cli/notes_io.h"

#include "core/site/wp_posts_feed.h"

#include <QNetworkAccessManager>

namespace kestrova::cli {

namespace {
const char* kPostsUsage =
    "Usage: kestrova-cli posts [--site URL]\n"
    "\n"
    "Lists the posts of the site's posts feed as the app's posts tab shows\n"
    "them, in the feed's order, one block each, a blank line between blocks.\n"
    "With the REST method and a user with an application password, the\n"
    "user's drafts, posts pending review and scheduled posts come first.\n"
    "\n"
    "  address: the post's address: strURL turned back from slug form when\n"
    "           that is an absolute address, else the post's own page\n"
    "  status:  draft, pending or future DATE (UTC); only for unpublished posts\n"
    "  title:   the title with the usual HTML entities decoded (markup stays)\n"
    "  excerpt: the excerpt, entities decoded, line feeds shown as <br>\n"
    "\n"
    "At most 300 posts are listed; when the site sent more, a line on standard\n"
    "error says how many were left out.\n"
    "\n"
    "An empty feed prints \"No posts found.\". A failed fetch prints one line on\n"
    "standard error and exits with code 1: a status other than 200, no answer,\n"
    "or an answer that is no feed. An answer larger than 16 MiB, or one that\n"
    "takes more than 60 s in all or 20 s without a byte, counts as no answer\n"
    "(KESTROVA_NET_DEADLINE and KESTROVA_NET_IDLE set other times, in seconds).\n";
} // namespace

int cmdPosts(CliContext& ctx, const QStringList& args)
{
    const QString command = QStringLiteral("posts");
    const ParsedArgs parsed = parseArgs(command, args, {});
    if (parsed.help) {
        ctx.out << kPostsUsage;
        return 0;
    }
    expectPositional(command, parsed, 0, QStringLiteral("no arguments besides --site"));

    // The fetch works through this manager, so it is declared first and outlives the future.
    QNetworkAccessManager nam;
    const QFuture<WpPostList> fetch = fetchPostsWithUnpublished(nam, ctx.settings());
    waitForFinished(fetch);
    QString error;
    qsizetype omitted = 0;
    const std::optional<QList<WpPost>> posts = wpPostsResult(fetch, &error, &omitted);
    if (!posts) {
        // The status error is recognised by its constant and gets a wording of its own; other
        // error texts are passed on, folded to one line.
        if (error == kWpFetchStatusError)
            throw CliError(QStringLiteral("cannot read the posts feed: the site answered with an error status"));
        throw CliError(QStringLiteral("cannot read the posts feed: %1").arg(oneLine(error)));
    }
    if (posts->isEmpty()) {
        ctx.out << "No posts found.\n";
        return 0;
    }
    // The blank line goes before a block, not after it, so three posts give two blank lines and
    // none at the end.
    bool first = true;
    for (const WpPost& post : *posts) {
        if (!first)
            ctx.out << '\n';
        first = false;
        // decodeHtmlEntities turns line feeds into "<br>"; the address may
        // still hold some.
        ctx.out << "address: " << oneLine(postAddress(post)) << '\n';
        // Published posts, and posts for which no status is known, get no status line.
        const QString& status = post.details().status;
        if (!status.isEmpty() && status != QLatin1String("publish")) {
            ctx.out << "status:  " << oneLine(status);
            // A scheduled post without a date shows the bare status. The date is printed without
            // conversion, so it has to be in UTC already.
            if (status == QLatin1String("future") && post.details().date)
                ctx.out << ' ' << post.details().date->toString(QStringLiteral("yyyy-MM-dd HH:mm")) << " UTC";
            ctx.out << '\n';
        }
        ctx.out << "title:   " << postDisplayText(post.title()) << '\n'
                << "excerpt: " << postDisplayText(post.excerpt()) << '\n';
    }
    // The notice goes to the error stream to keep the normal output to the posts alone. With 300
    // listed and 20 omitted it says that the site sent 20 more.
    if (omitted > 0)
        ctx.err << "kestrova-cli: only the first " << posts->size() << " posts are listed; the site sent " << omitted
                << " more\n";
    return 0;
}

} // namespace kestrova::cli
