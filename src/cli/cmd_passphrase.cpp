/*
 * Sets or removes the passphrase of a notes file by saving the file anew. The store is opened
 * first, with the passphrase the file has now, and this also tells newPassphrase() which
 * environment variables it may use. After the save the file is read again with the new passphrase
 * and compared with what the store recorded as saved.
 */
#include "cli/cli.h"
#include "cli/notes_io.h"

namespace kestrova::cli {

namespace {
const char* kPassphraseUsage =
    "Usage: kestrova-cli passphrase FILE --set | --remove\n"
    "\n"
    "Without a passphrase a notes file opens for anyone who has the file and this\n"
    "program, since its key comes from its name. With one it opens only with the\n"
    "passphrase, and any change to the file is noticed.\n"
    "\n"
    "  --set      encrypt FILE afresh with a passphrase (or a new one). The new\n"
    "             passphrase comes from KESTROVA_NOTES_NEW_PASSPHRASE, for a file\n"
    "             without a passphrase also from KESTROVA_NOTES_PASSPHRASE, or is\n"
    "             asked twice on the terminal.\n"
    "  --remove   encrypt FILE afresh without its passphrase.\n"
    "\n"
    "The present passphrase of FILE comes from KESTROVA_NOTES_PASSPHRASE or is\n"
    "asked on the terminal. FILE is replaced atomically and read back; on any\n"
    "failure it is left as it was. A forgotten passphrase cannot be recovered.\n";

constexpr char kNewPassphraseVariable[] = "KESTROVA_NOTES_NEW_PASSPHRASE";

// Takes the passphrase from the environment, or else from two equal answers on the terminal. An
// empty variable counts as unset, and an empty answer throws, so the result is not empty.
QString newPassphrase(CliContext& ctx, const QString& path, bool hasPassphrase)
{
    QString fromEnvironment = qEnvironmentVariable(kNewPassphraseVariable);
    // For a file that has a passphrase this variable holds the present one. Taking it as the new
    // one would leave the passphrase unchanged while reporting success.
    if (fromEnvironment.isEmpty() && !hasPassphrase)
        fromEnvironment = qEnvironmentVariable(kPassphraseVariable);
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;

    const std::optional<QString> first = askOnTerminal(ctx, QStringLiteral("New passphrase for %1: ").arg(path));
    if (!first)
        throw CliError(QStringLiteral("no new passphrase: set %1 or run on a terminal")
                           .arg(QLatin1String(hasPassphrase ? kNewPassphraseVariable : kPassphraseVariable)));
    if (first->isEmpty())
        throw CliError(QStringLiteral("the passphrase is empty; nothing was changed"));
    const std::optional<QString> second = askOnTerminal(ctx, QStringLiteral("The new passphrase again: "));
    // Both sides are optionals, so a second prompt that gets no answer also counts as different.
    if (second != first)
        throw CliError(QStringLiteral("the two passphrases differ; nothing was changed"));
    return *first;
}
} // namespace

int cmdPassphrase(CliContext& ctx, const QStringList& args)
{
    const QString command = QStringLiteral("passphrase");
    const ParsedArgs parsed = parseArgs(command, args, {}, {"--set", "--remove"});
    if (parsed.help) {
        ctx.out << kPassphraseUsage;
        return 0;
    }
    expectPositional(command, parsed, 1, QStringLiteral("exactly one FILE"));
    const bool set = parsed.has(QStringLiteral("--set"));
    // Equal means that both options were given or neither was.
    if (set == parsed.has(QStringLiteral("--remove")))
        throw CliError(QStringLiteral("passphrase needs either --set or --remove (see passphrase --help)"), 2);
    const QString path = parsed.positional.first();

    // The store writes under its lock, merged with what another writer put
    // into the file meanwhile.
    const std::unique_ptr<NotesStore> store = openNotes(ctx, path, IfMissing::Fail);
    if (!set && !store->passphrase()) {
        ctx.out << path << " has no passphrase: nothing changed.\n";
        return 0;
    }
    // The prompt comes before the store is changed, so giving up there leaves the file alone. No
    // value stands for removal.
    const std::optional<QString> passphrase =
        set ? std::optional(newPassphrase(ctx, path, store->passphrase().has_value())) : std::nullopt;
    store->setPassphrase(passphrase);
    saveNotes(*store);

    // Compared with savedDocument(), not with the document as first opened, because the save may
    // have merged in another writer's entries.
    if (readBack(ctx, path, passphrase) != store->savedDocument())
        throw CliError(QStringLiteral("%1 does not read back as written").arg(path));
    ctx.out << (set ? "Passphrase set for " : "Passphrase removed from ") << path << ".\n";
    return 0;
}

} // namespace kestrova::cli
