/*
 * Runs the program: it takes the global options out of the arguments, treats the first remaining
 * word as the command and calls the function listed for it with the words that are left. Help, the
 * version and incomplete global options are dealt with before a command is looked up. Settings are
 * loaded when a command first asks its context for them, so a command that never asks also runs
 * with an invalid settings file. Commands signal failure by throwing, and main turns the exception
 * into one line on standard error and an exit code through fail().
 */
#include "cli/cli.h"

#include "core/config/debug_log.h"

#include <QCoreApplication>
#include <QTranslator>
#include <cstdio>
#include <optional>

using namespace kestrova;
using namespace kestrova::cli;

namespace {

// The command names are written here and again in the table in main, so a new command has to be
// entered in both places.
const char* kUsage =
    "Usage: kestrova-cli [--config FILE] [--site URL] [--verbose] COMMAND [ARGS...]\n"
    "\n"
    "Commands:\n"
    "  encrypt FILE       read a notes list document on stdin, write FILE encrypted\n"
    "  decrypt FILE       print the decrypted notes list document of FILE\n"
    "  show FILE [--url URL] [--tag TAG]\n"
    "                     list the entries of a notes file (or of one page), newest first\n"
    "  export FILE --format html|json|markdown|csv|w3c [--url URL] [--tag TAG]\n"
    "                     print the entries in another form\n"
    "  import FILE SOURCE add the annotations of a W3C Web Annotation or\n"
    "                     Hypothesis JSON export as notes\n"
    "  tags FILE [--format text|json] | tags FILE --rename OLD NEW | --remove TAG\n"
    "                     the tags of the notes, with counts; rename or remove one\n"
    "                     on every note\n"
    "  tag FILE (ID | --index N) [--add TAG]... [--remove TAG]...\n"
    "                     give an entry tags or take them from it\n"
    "  add FILE --url URL [--title TITLE] [--tag TAG]... --note-file NOTE_FILE|- | --note TEXT\n"
    "                     add a note entry, as \"Save to my Notes\" does\n"
    "  quote FILE --url URL --page HTMLFILE --text PASSAGE [--note REMARK]\n"
    "                     add a note quoting PASSAGE of a saved page, with its context\n"
    "  anchor FILE --url URL --page HTMLFILE [--format json]\n"
    "                     find the quotes of a page's notes on a saved page\n"
    "                     (exit 1: one is not there any more)\n"
    "  search FILE QUERY [--format text|json|markdown] [--url URL] [--tag TAG]\n"
    "                     the entries with every word of QUERY (exit 1: none)\n"
    "  remove FILE ID [--all] | remove FILE --index N\n"
    "                     move the entry with that id (--all: every one) or position\n"
    "                     to the trash\n"
    "  edit FILE (ID | --index N) [--note-file NOTE_FILE|- | --note TEXT] [--title TEXT]\n"
    "                     give an entry a new wording; it keeps its id, date and place\n"
    "  history FILE (ID | --index N) [--format text|json]\n"
    "                     the earlier wordings of an entry\n"
    "  trash FILE [--format text|json] | trash FILE --empty\n"
    "                     the removed notes (kept 30 days), or delete them for good\n"
    "  restore FILE (ID | --index N)\n"
    "                     put a note from the trash back into the list\n"
    "  rename [--force] OLD NEW\n"
    "                     re-encrypt the notes of OLD under the name NEW\n"
    "  passphrase FILE --set|--remove\n"
    "                     give FILE a passphrase, or remove it\n"
    "  sync FILE [--remote FOLDER_URL] [--user USER]\n"
    "                     sync FILE with its copy in a WebDAV folder\n"
    "                     (exit 3: server unreachable)\n"
    "  unlink FILE        forget the WebDAV folder of FILE\n"
    "  posts              list the site's posts\n"
    "  publish FILE ID --status publish|draft|pending|future [--title T]\n"
    "                  [--category NAME]... [--tag NAME]... [--date D] [--format json]\n"
    "                     send an entry to the site as a post or a draft\n"
    "\n"
    "Options:\n"
    "  --config FILE      settings file (default $XDG_CONFIG_HOME/kestrova/kestrova.conf)\n"
    "  --site URL         site base address\n"
    "  --verbose          also write the debug log (new entries, answers of the site)\n"
    "                     on standard error\n"
    "  -h, --help         this help; COMMAND --help for a command's help\n"
    "  -v, --version      the version\n"
    "\n"
    "The password of a notes file is its file name, as in the app. A file with a\n"
    "passphrase also needs the passphrase: from KESTROVA_NOTES_PASSPHRASE, or\n"
    "asked on the terminal.\n";

// Without --verbose the debug log (written at info level) is dropped, so that
// standard error carries only the one line of a failure.
bool verbose = false;
// The handler that was active before filterDebugLog. It is null until qInstallMessageHandler has
// returned, which is why the filter tests it before the call.
QtMessageHandler defaultHandler = nullptr;

// Qt calls this as a plain function without user data, so the switch and the previous handler have
// to be variables of the file.
void filterDebugLog(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Only info messages depend on the switch; warnings and errors are passed on with or without
    // --verbose.
    if (type == QtInfoMsg && !verbose)
        return;
    if (defaultHandler)
        defaultHandler(type, context, message);
}

} // namespace

namespace kestrova::cli {
// Hands `code` back unchanged, so that a caller can report and leave in one statement, as in
// `return fail(ctx, text, 2)`.
int fail(CliContext& ctx, const QString& message, int code)
{
    // Always one line, whatever the message quotes (a file name, an id).
    QString line = message;
    // The pair goes first so that it becomes one space: "a\r\nb" gives "a b", while replacing the
    // two characters singly would give two spaces.
    line.replace(QLatin1String("\r\n"), QLatin1String(" "));
    line.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    ctx.err << "kestrova-cli: " << line << Qt::endl;
    return code;
}
} // namespace kestrova::cli

int main(int argc, char** argv)
{
    // Has to exist before the steps below: arguments(), the installed translator and the event
    // loops that commands wait in rely on the application object.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kestrova-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KESTROVA_VERSION));
    installBareMessagePattern();
    // Installed before the arguments are read, so `verbose` is still false and info messages are
    // dropped until the loop below meets --verbose.
    defaultHandler = qInstallMessageHandler(filterDebugLog);
    // The core says its messages in German; here they are said in English.
    QTranslator english;
    // The translator is a local of main because it must live as long as messages are translated.
    // If loading fails, nothing is installed and the messages keep their source language.
    if (english.load(QStringLiteral("kestrova_en"), QStringLiteral(":/i18n")))
        QCoreApplication::installTranslator(&english);

    QTextStream out(stdout);
    QTextStream err(stderr);

    // Global options may stand before or after the command.
    SettingsOverrides overrides;
    // What is left for the command: its name first, then its own arguments in their given order.
    QStringList rest;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // The "--" itself is kept, because parseArgs needs it to end the command's options as
        // well: `show -- --site` leaves "show", "--", "--site", and --site is not read as a global
        // option.
        if (a == QLatin1String("--")) {
            // Everything after "--" belongs to the command.
            rest << args.mid(i);
            break;
        }
        // Gives the value of option `name` from `--name=value` or from the next argument. The
        // callers have already matched the name, so nullopt can only mean that the value is
        // missing at the end of the line.
        auto takeValue = [&](const QString& name) -> std::optional<QString> {
            if (a.startsWith(name + QLatin1Char('=')))
                return a.mid(name.size() + 1);
            if (a == name) {
                if (i + 1 >= args.size())
                    return std::nullopt;
                // Moves the outer loop past the value, so that it is not read again as an option
                // or a command. `a` still refers to the option itself.
                return args[++i];
            }
            return std::nullopt;
        };
        if (a == QLatin1String("--config") || a.startsWith(QLatin1String("--config="))) {
            auto v = takeValue(QStringLiteral("--config"));
            if (!v) {
                err << "kestrova-cli: --config needs a file" << Qt::endl;
                return 2;
            }
            // A repeated --config or --site replaces the earlier one, whereas parseArgs rejects a
            // repeated single-value option. `--config=` counts as given, with an empty value.
            overrides.configFile = *v;
        } else if (a == QLatin1String("--site") || a.startsWith(QLatin1String("--site="))) {
            auto v = takeValue(QStringLiteral("--site"));
            if (!v) {
                err << "kestrova-cli: --site needs a URL" << Qt::endl;
                return 2;
            }
            overrides.site = *v;
        } else if (a == QLatin1String("--verbose")) {
            verbose = true;
        } else {
            rest << a;
        }
    }

    // Only the first word is tested, so `show --help` goes on to the show command. The usage text
    // goes to standard output in both cases, but a missing command gives exit code 2 and a request
    // for help gives 0.
    if (rest.isEmpty() || ((rest.first() == QLatin1String("--help") || rest.first() == QLatin1String("-h")))) {
        out << kUsage;
        out.flush();
        return rest.isEmpty() ? 2 : 0;
    }
    if (rest.first() == QLatin1String("--version") || rest.first() == QLatin1String("-v")) {
        out << "kestrova-cli " << KESTROVA_VERSION << Qt::endl;
        return 0;
    }

    // Empty until the first request, then kept, so that all requests of one run see the same
    // settings.
    std::optional<Settings> settings;
    // The function refers to `settings` and `overrides` in this frame, so the context must not be
    // used after main returns. When a command asks and loadSettings throws, the exception passes
    // through that command to the handlers below.
    CliContext ctx{[&]() -> const Settings& {
                       if (!settings)
                           settings = loadSettings(overrides);
                       return *settings;
                   },
                   out, err};

    // There is at least one word here, since an empty list has returned above. Taking it out
    // leaves `rest` with just the command's arguments.
    const QString command = rest.takeFirst();
    using Command = int (*)(CliContext&, const QStringList&);
    // Each function gets the context and its arguments, and its result becomes the exit code of
    // the process.
    const std::pair<const char*, Command> commands[] = {
        {"encrypt", cmdEncrypt}, {"decrypt", cmdDecrypt}, {"show", cmdShow},
        {"export", cmdExport},   {"add", cmdAdd},         {"remove", cmdRemove},
        {"rename", cmdRename},   {"posts", cmdPosts},     {"publish", cmdPublish},
        {"search", cmdSearch},   {"import", cmdImport},   {"tags", cmdTags},   {"tag", cmdTag},  {"passphrase", cmdPassphrase},
        {"sync", cmdSync},       {"unlink", cmdUnlink},
        {"edit", cmdEdit},       {"history", cmdHistory}, {"trash", cmdTrash},
        {"restore", cmdRestore},
        {"quote", cmdQuote},     {"anchor", cmdAnchor},
    };
    for (const auto& [name, fn] : commands) {
        // Whole names are compared, so "tag" and "tags" cannot be mistaken for each other and the
        // order of the table does not matter.
        if (command == QLatin1String(name)) {
            // The handlers go from special to general: std::exception placed first would also
            // catch types derived from it, and their own exit code or wording would be lost.
            try {
                const int code = fn(ctx, rest);
                out.flush();
                return code;
            } catch (const CliError& e) {
                return fail(ctx, e.message(), e.code());
            } catch (const SettingsError& e) {
                return fail(ctx, QStringLiteral("invalid setting: %1").arg(QString::fromStdString(e.what())), 2);
            } catch (const std::exception& e) {
                // No code is passed, so the default from the declaration of fail() applies.
                return fail(ctx, QString::fromStdString(e.what()));
            }
        }
    }
    // Reached only when no name in the table matched, because a match returns from inside the
    // loop.
    return fail(ctx, QStringLiteral("unknown command \"%1\" (see --help)").arg(command), 2);
}
