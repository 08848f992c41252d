/*
 * Gives the commands their common steps: splitting arguments, asking for a passphrase, and
 * opening, saving and selecting from a notes file. The store reports through callbacks, and
 * runAndWait turns each operation into a blocking call whose outcome the other helpers check and
 * translate into a CliError. Opening may take two rounds, the first of which finds out whether a
 * passphrase is needed at all.
 */
#include "cli/notes_io.h"

#include "core/notes/page_address.h"
#include "core/notes/page_index.h"

#include <algorithm>

#include <QEventLoop>

#include <QFileInfo>

#include <csignal>
#include <cstdlib>
#include <termios.h>
#include <unistd.h>

namespace kestrova::cli {

// Works from left to right in one pass. Help is only recorded, so an unknown option after --help
// still throws.
ParsedArgs parseArgs(const QString& command, const QStringList& args, std::initializer_list<const char*> valueOptions,
                     std::initializer_list<const char*> flagOptions,
                     std::initializer_list<const char*> repeatableOptions)
{
    auto isOneOf = [](const QString& name, std::initializer_list<const char*> names) {
        for (const char* n : names) {
            if (name == QLatin1String(n))
                return true;
        }
        return false;
    };
    const QString seeHelp = QStringLiteral(" (see %1 --help)").arg(command);

    ParsedArgs parsed;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // A lone "-" must be caught here, before the option tests, because it stands for standard
        // input as a value or argument.
        if (optionsEnded || a == QLatin1String("-") || !a.startsWith(QLatin1Char('-'))) {
            parsed.positional << a;
            continue;
        }
        if (a == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
            parsed.help = true;
            continue;
        }
        // Only the first "=" separates, so `--note=a=b` gives the name "--note" and the value
        // "a=b".
        const qsizetype eq = a.indexOf(QLatin1Char('='));
        const QString name = eq < 0 ? a : a.left(eq);
        const bool repeatable = isOneOf(name, repeatableOptions);
        if (repeatable || isOneOf(name, valueOptions)) {
            QString value;
            if (eq >= 0) {
                value = a.mid(eq + 1);
            } else if (i + 1 < args.size()) {
                // Takes the next argument unseen, even "--" or "-h", and skips it in the loop.
                value = args[++i];
            } else {
                throw CliError(QStringLiteral("%1 needs a value").arg(name) + seeHelp, 2);
            }
            if (repeatable) {
                parsed.lists[name] << value;
                continue;
            }
            if (parsed.values.contains(name))
                throw CliError(QStringLiteral("%1 is given more than once").arg(name) + seeHelp, 2);
            parsed.values.insert(name, value);
        } else if (eq < 0 && isOneOf(name, flagOptions)) {
            // A flag with "=" does not get here and is reported as unknown. Repeating a flag
            // changes nothing, as the names form a set.
            parsed.flags.insert(name);
        } else {
            throw CliError(QStringLiteral("%1 does not know the option %2").arg(command, name) + seeHelp, 2);
        }
    }
    return parsed;
}

void expectPositional(const QString& command, const ParsedArgs& parsed, int count, const QString& what)
{
    if (parsed.positional.size() != count)
        throw CliError(QStringLiteral("%1 needs %2 (see %1 --help)").arg(command, what), 2);
}

QString passwordOf(const QString& path)
{
    const QString name = notesPasswordOf(path);
    if (name.isEmpty())
        throw CliError(QStringLiteral("%1: the file name is empty").arg(path), 2);
    return name;
}

// `start` must see to it that its callback is called, for the loop ends only through it. The
// callback refers to locals of this call and must not be kept beyond it.
NotesStore::Outcome runAndWait(const std::function<void(NotesStore::Done)>& start)
{
    QEventLoop loop;
    std::optional<NotesStore::Outcome> outcome;
    start([&](const NotesStore::Outcome& o) {
        outcome = o;
        loop.quit();
    });
    // The operation may have finished inside start(). quit() has no effect on a loop that is not
    // running yet, so exec() would then wait for ever.
    if (!outcome)
        loop.exec();
    return *outcome;
}

namespace {
// The terminal settings to restore when the user interrupts a question.
termios terminalBeforeQuestion {};

// A signal handler receives only the signal number, hence the settings in a variable of the file.
extern "C" void restoreTerminalAndStop(int signal)
{
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &terminalBeforeQuestion);
    // With the default action back in place, raising the signal again ends the process by that
    // signal, so the calling shell sees an interruption and not a normal exit.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}
} // namespace

std::optional<QString> askOnTerminal(CliContext& ctx, const QString& prompt)
{
    if (!::isatty(STDIN_FILENO))
        return std::nullopt;
    ctx.err << prompt << Qt::flush;
    termios saved {};
    const bool canHide = ::tcgetattr(STDIN_FILENO, &saved) == 0;
    using Handler = void (*)(int);
    Handler previousInt = SIG_DFL, previousTerm = SIG_DFL;
    if (canHide) {
        // Set before the handlers are installed; otherwise an early signal would apply empty
        // settings to the terminal.
        terminalBeforeQuestion = saved;
        previousInt = std::signal(SIGINT, restoreTerminalAndStop);
        previousTerm = std::signal(SIGTERM, restoreTerminalAndStop);
        termios hidden = saved;
        hidden.c_lflag &= ~tcflag_t(ECHO);
        // Still echoes the line feed, so that the next output starts on a new line although the
        // answer is hidden.
        hidden.c_lflag |= ECHONL;
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &hidden);
    }
    // Byte by byte, so that nothing after the line is taken from standard input.
    QByteArray line;
    bool ended = false;
    char c = 0;
    while (::read(STDIN_FILENO, &c, 1) == 1) {
        if (c == '\n') {
            ended = true;
            break;
        }
        line.append(c);
    }
    if (canHide) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::signal(SIGINT, previousInt);
        std::signal(SIGTERM, previousTerm);
    }
    // Closed input without any text counts as no answer, but pressing Enter alone gives an empty
    // string. passphraseFor reports the two differently. Text that ends without a line feed is
    // accepted.
    if (!ended && line.isEmpty())
        return std::nullopt;
    if (line.endsWith('\r'))
        line.chop(1);
    QString text = QString::fromUtf8(line);
    line.fill('\0');
    return text;
}

QString passphraseFor(CliContext& ctx, const QString& path)
{
    const QString fromEnvironment = qEnvironmentVariable(kPassphraseVariable);
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const std::optional<QString> asked = askOnTerminal(ctx, QStringLiteral("Passphrase for %1: ").arg(path));
    if (!asked)
        throw CliError(QStringLiteral("%1 is protected by a passphrase: set %2 or run on a terminal")
                           .arg(path, QLatin1String(kPassphraseVariable)));
    if (asked->isEmpty())
        throw CliError(QStringLiteral("%1: no passphrase given").arg(path));
    return *asked;
}

// Returns a store only on success, and `existed` is written only then; each failure leaves by
// exception.
std::unique_ptr<NotesStore> openNotes(CliContext& ctx, const QString& path, IfMissing ifMissing, bool* existed)
{
    // Called for its check alone: an empty file name is refused before the settings or the file
    // are touched.
    passwordOf(path);
    auto store = std::make_unique<NotesStore>(ctx.settings());
    NotesStore::Outcome o = runAndWait([&](NotesStore::Done done) { store->open(path, std::move(done)); });
    if (o.passphraseNeeded) {
        // The same store is opened again, now with the passphrase. Asking after the first attempt
        // spares users of plain files the question.
        store->setPassphrase(passphraseFor(ctx, path));
        o = runAndWait([&](NotesStore::Done done) { store->open(path, std::move(done)); });
    }
    // Tested before the general failure so that a wrong passphrase gets its own message.
    if (o.passphraseWrong)
        throw CliError(QStringLiteral("%1: wrong passphrase or changed file; nothing was changed").arg(path));
    if (!o.ok)
        throw CliError(QStringLiteral("%1: %2").arg(path, o.error));
    if (!o.fileFound && ifMissing == IfMissing::Fail)
        throw CliError(QStringLiteral("%1: no such file").arg(path));
    if (existed)
        *existed = o.fileFound;
    return store;
}

// Opens a store just for this question and ignores the rest of the outcome, so false does not mean
// that the file could be opened.
bool needsPassphrase(CliContext& ctx, const QString& path)
{
    NotesStore store(ctx.settings());
    return runAndWait([&](NotesStore::Done done) { store.open(path, std::move(done)); }).passphraseNeeded;
}

std::optional<QString> readBack(CliContext& ctx, const QString& path, const std::optional<QString>& passphrase)
{
    // A new store takes its content from the file, independently of what another store holds in
    // memory.
    NotesStore store(ctx.settings());
    store.setPassphrase(passphrase);
    const NotesStore::Outcome o = runAndWait([&](NotesStore::Done done) { store.open(path, std::move(done)); });
    // Both are needed: openNotes treats a missing file as a case of its own after `ok`, as it can
    // be a valid start.
    if (!o.ok || !o.fileFound)
        return std::nullopt;
    return store.savedDocument();
}

void saveNotes(NotesStore& store)
{
    const NotesStore::Outcome o = runAndWait([&](NotesStore::Done done) { store.save(std::move(done)); });
    if (!o.ok)
        throw CliError(QStringLiteral("%1: %2").arg(store.path().value_or(QString()), o.error));
}

void saveNotesAs(NotesStore& store, const QString& path)
{
    // Refuses an empty target name before anything is written.
    passwordOf(path);
    const NotesStore::Outcome o = runAndWait([&](NotesStore::Done done) { store.saveAs(path, std::move(done)); });
    if (!o.ok)
        throw CliError(QStringLiteral("%1: %2").arg(path, o.error));
}

EntryView viewOf(const NoteEntry& entry)
{
    // The order must follow the fields of EntryView; they are all strings, so the compiler would
    // not notice two that are swapped.
    return {entry.id, entry.date, entry.address, entry.title, entry.comment};
}

// The result holds indexes into store.entries() and is valid only while that list stays unchanged.
// A page without entries gives an empty result, not an error.
std::vector<std::size_t> positionsOfPage(const NotesStore& store, const std::optional<QString>& url)
{
    const NoteEntryList& entries = store.entries();
    std::vector<std::size_t> positions;
    if (!url) {
        for (std::size_t i = 0; i < entries.size(); ++i)
            positions.push_back(i);
        return positions;
    }
    const QString key = pageKey(*url);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (pageKey(entries[i].address) == key)
            positions.push_back(i);
    }
    // If entries 1 and 3 belong to the page and 3 is newer, the result is 3, 1. The stable sort
    // leaves entries that compare equal in document order.
    std::stable_sort(positions.begin(), positions.end(),
                     [&](std::size_t a, std::size_t b) { return newerEntry(entries[a], entries[b]); });
    return positions;
}

} // namespace kestrova::cli
