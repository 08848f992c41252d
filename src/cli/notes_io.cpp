#include "cli/notes_io.h"

#include "core/notes_file.h"

#include <QEventLoop>

#include <QFileInfo>
#include <QRegularExpression>

namespace kestrova::cli {

ParsedArgs parseArgs(const QString& command, const QStringList& args, std::initializer_list<const char*> valueOptions,
                     std::initializer_list<const char*> flagOptions)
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
        const qsizetype eq = a.indexOf(QLatin1Char('='));
        const QString name = eq < 0 ? a : a.left(eq);
        if (isOneOf(name, valueOptions)) {
            QString value;
            if (eq >= 0) {
                value = a.mid(eq + 1);
            } else if (i + 1 < args.size()) {
                value = args[++i];
            } else {
                throw CliError(QStringLiteral("%1 needs a value").arg(name) + seeHelp, 2);
            }
            if (parsed.values.contains(name))
                throw CliError(QStringLiteral("%1 is given more than once").arg(name) + seeHelp, 2);
            parsed.values.insert(name, value);
        } else if (eq < 0 && isOneOf(name, flagOptions)) {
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

namespace {

// Runs a store operation and a local event loop until it has finished.
NotesStore::Outcome run(const std::function<void(NotesStore::Done)>& start)
{
    QEventLoop loop;
    std::optional<NotesStore::Outcome> outcome;
    start([&](const NotesStore::Outcome& o) {
        outcome = o;
        loop.quit();
    });
    if (!outcome)
        loop.exec();
    return *outcome;
}

} // namespace

std::unique_ptr<NotesStore> openNotes(CliContext& ctx, const QString& path, IfMissing ifMissing, bool* existed)
{
    passwordOf(path);
    auto store = std::make_unique<NotesStore>(ctx.settings());
    const NotesStore::Outcome o = run([&](NotesStore::Done done) { store->open(path, std::move(done)); });
    if (!o.ok)
        throw CliError(QStringLiteral("%1: %2").arg(path, o.error));
    if (!o.fileFound && ifMissing == IfMissing::Fail)
        throw CliError(QStringLiteral("%1: no such file").arg(path));
    if (existed)
        *existed = o.fileFound;
    return store;
}

void saveNotes(NotesStore& store)
{
    const NotesStore::Outcome o = run([&](NotesStore::Done done) { store.save(std::move(done)); });
    if (!o.ok)
        throw CliError(QStringLiteral("%1: %2").arg(store.path().value_or(QString()), o.error));
}

void saveNotesAs(NotesStore& store, const QString& path)
{
    passwordOf(path);
    const NotesStore::Outcome o = run([&](NotesStore::Done done) { store.saveAs(path, std::move(done)); });
    if (!o.ok)
        throw CliError(QStringLiteral("%1: %2").arg(path, o.error));
}

EntryView viewOf(const NoteEntry& entry)
{
    return {entry.id, entry.date, entry.address, entry.title, entry.comment};
}

QString oneLine(const QString& text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QString s = text;
    return s.replace(lineBreak, QStringLiteral(" "));
}

} // namespace kestrova::cli
