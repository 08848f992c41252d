#pragma once
// Helpers shared by the commands: argument parsing, loading and saving a
// notes file, reading one entry, and waiting for a network future.
//
// Every helper reports failure by throwing CliError, which main() turns into
// one line on stderr and a non-zero exit code.
#include "cli/cli.h"
#include "core/notes/notes_document.h"
#include "core/notes/one_line.h"
#include "core/store/notes_store.h"

#include <QEventLoop>
#include <QFuture>
#include <QFutureWatcher>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

namespace kestrova::cli {

// ---- Arguments -------------------------------------------------------------

struct ParsedArgs {
    bool help = false;            // -h or --help was given as an option
    QStringList positional;       // in order
    QHash<QString, QString> values; // "--name" -> value
    QSet<QString> flags;          // "--name" of the flags that were given
    QHash<QString, QStringList> lists; // "--name" -> values of a repeatable option, in order

    std::optional<QString> value(const QString& name) const
    {
        const auto it = values.find(name);
        return it == values.end() ? std::nullopt : std::optional<QString>(*it);
    }
    bool has(const QString& flag) const { return flags.contains(flag); }
    QStringList all(const QString& name) const { return lists.value(name); }
};

// Splits a command's arguments. An option that takes a value takes the next
// argument whatever it looks like (so `--note -x` is the note "-x"), or the
// part after "=" (`--note=-x`). "--" ends the options; "-" alone is a
// positional argument. A repeatable option takes a value each time it is
// given (ParsedArgs::all). An unknown option or another option given twice
// is a usage error (exit code 2) that names `command`.
ParsedArgs parseArgs(const QString& command, const QStringList& args, std::initializer_list<const char*> valueOptions,
                     std::initializer_list<const char*> flagOptions = {},
                     std::initializer_list<const char*> repeatableOptions = {});

// Usage error unless exactly `count` positional arguments were given.
void expectPositional(const QString& command, const ParsedArgs& parsed, int count, const QString& what);

// ---- Notes files -----------------------------------------------------------
//
// Every command works on a notes file through a NotesStore, as the app does.

// The password of a notes file (its name); an empty name is a usage error.
QString passwordOf(const QString& path);

enum class IfMissing { Fail, StartEmpty };

// The environment variable that holds the passphrase of notes files.
inline constexpr char kPassphraseVariable[] = "KESTROVA_NOTES_PASSPHRASE";

// The passphrase for the file at path: KESTROVA_NOTES_PASSPHRASE when it is
// set and not empty, else asked on the terminal without echo when standard
// input is one. Otherwise, or when the answer is empty, an error that says
// how to give it. The passphrase is never written anywhere.
QString passphraseFor(CliContext& ctx, const QString& path);

// Asks on the terminal (standard input, no echo; the prompt on standard
// error) and gives the line read, or nullopt when standard input is no
// terminal or was closed.
std::optional<QString> askOnTerminal(CliContext& ctx, const QString& prompt);

// Opens the notes file at path in a new store and waits for it. A file with
// a passphrase is opened with passphraseFor(path), which is only looked up
// for such a file; the store keeps it, so saves keep the file's version. A
// file that cannot be read, decrypted or decoded, and a wrong passphrase, are
// always errors; a missing file is
// an error or, with StartEmpty, the start document (as the app begins).
// `existed` tells which.
std::unique_ptr<NotesStore> openNotes(CliContext& ctx, const QString& path, IfMissing ifMissing,
                                      bool* existed = nullptr);

// Runs a store operation and a local event loop until it has finished.
NotesStore::Outcome runAndWait(const std::function<void(NotesStore::Done)>& start);

// Whether the notes file at path is one that needs a passphrase to open.
bool needsPassphrase(CliContext& ctx, const QString& path);

// The document of the notes file at path as it reads with passphrase, or
// nullopt when it does not open (missing, unreadable, wrong passphrase).
std::optional<QString> readBack(CliContext& ctx, const QString& path, const std::optional<QString>& passphrase);

// Saves the store's list to its file (merged with what another writer put
// there meanwhile) and waits; an error on failure.
void saveNotes(NotesStore& store);
// Writes the store's list to path, replacing a file there, and waits.
void saveNotesAs(NotesStore& store, const QString& path);

// ---- Entries ---------------------------------------------------------------

// What the commands show of one entry. address, title and comment carry the
// same texts (and fallbacks) as a post made from the entry.
struct EntryView {
    QString id;      // empty when the entry has no id
    QString date;    // the "(dd.MM.yyyy)" after the link, else from the id; may be empty
    QString address;
    QString title;   // with the quotation marks it is stored with
    QString comment;
};
EntryView viewOf(const NoteEntry& entry);

// The positions in store.entries() of the entries of the page `url` by the
// app's rule (page_address.h), newest first; every position, in document
// order, when no url is given.
std::vector<std::size_t> positionsOfPage(const NotesStore& store, const std::optional<QString>& url);

// Prints entries as `show` does: one block each, a blank line between
// blocks. The index line shows positions[i] + 1 for entries[i], or i + 1
// where `positions` has no item.
void printEntryBlocks(CliContext& ctx, const NoteEntryList& entries, const std::vector<std::size_t>& positions = {});
// Prints entries as `export` does in `format` (html, json or markdown).
void printEntriesAs(CliContext& ctx, const QString& format, const NoteEntryList& entries);

// ---- Waiting ---------------------------------------------------------------

// Runs a local event loop until the future has finished (network futures
// finish on this thread and need the loop).
template <typename T>
void waitForFinished(const QFuture<T>& future)
{
    if (future.isFinished())
        return;
    QEventLoop loop;
    QFutureWatcher<T> watcher;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    if (!future.isFinished())
        loop.exec();
}

} // namespace kestrova::cli
