/*
 * Syncs a notes file with its copy in a WebDAV folder, and removes the stored link between the
 * two. syncCommand settles the folder and user from the options or else from the link, finds or
 * asks for the password, fills one SyncRequest and leaves the exchange to syncNotesFile. A
 * password typed on the terminal is stored only after a sync that succeeded. cmdSync wraps this to
 * settle the exit codes, while cmdUnlink works on the link store alone.
 */
#include "cli/cli.h"
#include "cli/notes_io.h"

#include "core/config/keyring.h"
#include "core/notesfile/file_bytes.h"
#include "core/notesfile/notes_file.h"
#include "core/notesfile/notes_file_errors.h"
#include "core/sync/notes_sync.h"
#include "core/sync/sync_password.h"
#include "core/sync/webdav_client.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace kestrova::cli {

namespace {
const char* kSyncUsage =
    "Usage: kestrova-cli sync FILE [--remote FOLDER_URL] [--user USER]\n"
    "\n"
    "Syncs the notes file FILE with its copy of the same name in a WebDAV folder\n"
    "(Nextcloud: https://HOST/remote.php/dav/files/USER/FOLDER/). The first sync\n"
    "links FILE to the folder (--remote and --user); later ones use the link. A\n"
    "FILE that does not exist yet is made from the remote copy. Notes added on\n"
    "either side are kept, notes removed on either side stay removed.\n"
    "\n"
    "The password comes from KESTROVA_SYNC_PASSWORD, the keyring (or the config\n"
    "file where there is no keyring), or is asked on the terminal and then kept.\n"
    "Plain http is only used for this machine (localhost).\n"
    "\n"
    "Exit status: 0 synced, 3 the server cannot be reached (FILE unchanged),\n"
    "2 any other failure.\n";

const char* kUnlinkUsage =
    "Usage: kestrova-cli unlink FILE\n"
    "\n"
    "Removes the link of FILE to its WebDAV folder (FILE itself and its copy on\n"
    "the server stay as they are).\n";

// Also the first look at the file: one that is no regular file (a FIFO, a
// device) or too large is refused here, before the sync starts.
bool hasPassphrase(const QString& path)
{
    // Having no bytes is not an error here but gives false, because a FILE that does not exist yet
    // may still be made from the remote copy.
    std::optional<QByteArray> bytes;
    try {
        bytes = readFileBytes(path);
    } catch (const NotesFileError& e) {
        throw CliError(QStringLiteral("%1: %2").arg(path, errorText(e)));
    }
    // Text that is no JSON object yields an empty object, and a missing or non-numeric "v"
    // converts to 0, so only an object whose "v" is 2 counts as having a passphrase.
    return bytes && QJsonDocument::fromJson(*bytes).object().value(QStringLiteral("v")).toInt() == 2;
}

QString plural(int n, const char* one, const char* many)
{
    // Only 1 takes the singular: 1 gives "1 note in", 3 gives "3 notes in".
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}
} // namespace

namespace {
int syncCommand(CliContext& ctx, const QStringList& args)
{
    const QString command = QStringLiteral("sync");
    const ParsedArgs parsed = parseArgs(command, args, {"--remote", "--user"});
    if (parsed.help) {
        ctx.out << kSyncUsage;
        return 0;
    }
    expectPositional(command, parsed, 1, QStringLiteral("exactly one FILE"));
    const QString path = parsed.positional.first();
    passwordOf(path);

    const SyncLinkStore links;
    const std::optional<SyncLink> link = links.find(path);
    // An option wins over the link. With neither, the value is an empty string, which the next
    // check turns into a usage error; an option given as empty text ends there too, since value_or
    // replaces only a missing value.
    const QString folder = parsed.value(QStringLiteral("--remote")).value_or(link ? link->folderUrl : QString());
    if (folder.isEmpty())
        throw CliError(QStringLiteral("%1 is not linked yet: give --remote FOLDER_URL").arg(path), 2);
    QString user = parsed.value(QStringLiteral("--user")).value_or(link ? link->user : QString());
    if (user.isEmpty())
        throw CliError(QStringLiteral("no user for %1: give --user USER").arg(folder), 2);
    // The result is the error text, so a value means the address is refused. An address taken from
    // the link goes through the same check.
    if (const std::optional<QString> bad = checkFolderAddress(folder))
        throw CliError(*bad, 2);
    // From here on only this form is used, for the password lookup, the request and the storing. A
    // password must be stored under the same address it is later looked up with.
    const QString normalised = normalisedFolderAddress(folder);

    const QString configFile = ctx.settings().configFile;
    const std::unique_ptr<Keyring> keyring = makeDesktopKeyring(3000);
    std::optional<QString> password =
        readSyncPassword(normalised, user, QProcessEnvironment::systemEnvironment(), keyring.get(), configFile);
    // Records that the password was typed, since one that readSyncPassword found is not written
    // again.
    bool asked = false;
    if (!password) {
        password = askOnTerminal(ctx, QStringLiteral("Password for %1 at %2: ").arg(user, normalised));
        if (!password || password->isEmpty())
            throw CliError(QStringLiteral("no password for %1: set %2 or run on a terminal")
                               .arg(normalised, QLatin1String(kSyncPasswordVariable)),
                           2);
        asked = true;
    }

    SyncRequest req;
    req.notesFile = path;
    req.keyText = keyText(ctx.settings(), passwordOf(path));
    // The local file decides first. When it shows no passphrase, or does not exist yet, a
    // non-empty environment value is still handed over; otherwise req.passphrase keeps its
    // default.
    if (hasPassphrase(path))
        req.passphrase = passphraseFor(ctx, path);
    else if (const QString p = qEnvironmentVariable(kPassphraseVariable); !p.isEmpty())
        req.passphrase = p;
    req.folderUrl = normalised;
    req.user = user;
    req.password = *password;
    const SyncReport r = syncNotesFile(req);
    // Unreachable alone maps to 3, so a script can tell a server that is down from a failure that
    // trying again will not cure.
    if (!r.ok())
        throw CliError(r.message, r.status == SyncReport::Unreachable ? 3 : 2);
    // Placed after the success check so that a mistyped password is not kept. Failing to store it
    // is only a warning: the sync is already done and the exit code stays 0.
    if (asked) {
        const SyncPasswordStored kept = storeSyncPassword(normalised, user, *password, keyring.get(), configFile);
        if (!kept.ok)
            ctx.err << "kestrova-cli: the password was not kept: " << kept.error << Qt::endl;
    }

    // Counts of zero are left out: notesIn 2 and removedOut 1 give "2 notes in, 1 note removed on
    // the server", and all zero gives "nothing moved".
    QStringList moved;
    if (r.notesIn)
        moved << plural(r.notesIn, "note in", "notes in");
    if (r.notesOut)
        moved << plural(r.notesOut, "note out", "notes out");
    if (r.removedIn)
        moved << plural(r.removedIn, "note removed here", "notes removed here");
    if (r.removedOut)
        moved << plural(r.removedOut, "note removed on the server", "notes removed on the server");
    if (r.changedIn)
        moved << plural(r.changedIn, "note changed here", "notes changed here");
    if (r.changedOut)
        moved << plural(r.changedOut, "note changed on the server", "notes changed on the server");
    if (r.localCreated)
        ctx.out << path << " made from the copy on the server.\n";
    ctx.out << path << ": " << (moved.isEmpty() ? QStringLiteral("nothing moved") : moved.join(QStringLiteral(", ")))
            << ".\n";
    return 0;
}

} // namespace

// Every failure but an unreachable server (3) and a usage error (2) exits with 2.
int cmdSync(CliContext& ctx, const QStringList& args)
{
    try {
        return syncCommand(ctx, args);
    } catch (const CliError& e) {
        // Helpers shared with other commands may throw with code 1, which sync does not use. Codes
        // 2 and 3 leave through the bare throw with the exception unchanged; other standard
        // exceptions carry no exit code and get 2 below.
        if (e.code() == 1)
            throw CliError(e.message(), 2);
        throw;
    } catch (const std::exception& e) {
        throw CliError(QString::fromUtf8(e.what()), 2);
    }
}

int cmdUnlink(CliContext& ctx, const QStringList& args)
{
    const QString command = QStringLiteral("unlink");
    const ParsedArgs parsed = parseArgs(command, args, {});
    if (parsed.help) {
        ctx.out << kUnlinkUsage;
        return 0;
    }
    expectPositional(command, parsed, 1, QStringLiteral("exactly one FILE"));
    const QString path = parsed.positional.first();
    const SyncLinkStore links;
    // A file without a link counts as success, so running unlink twice does no harm to a script.
    if (!links.find(path)) {
        ctx.out << path << " is not linked.\n";
        return 0;
    }
    // The link was found just above, so a false result means that removing it failed.
    if (!links.remove(path))
        throw CliError(QStringLiteral("the link of %1 cannot be removed").arg(path));
    ctx.out << path << " is no longer linked.\n";
    return 0;
}

} // namespace kestrova::cli
