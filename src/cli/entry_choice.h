#pragma once
// The entry a command works on, given as ID or --index N (the position that
// `show` prints, 1 the newest).
#include "cli/notes_io.h"

namespace kestrova::cli {

// The position (from 0) in `entries` of the entry chosen by the one
// positional argument after FILE (an id) or by --index N. An id that two
// entries share is an error that lists them (exit code 2), as is neither or
// both being given. `command` names the command in the messages.
int chosenEntry(const QString& command, const ParsedArgs& parsed, const NoteEntryList& entries, const QString& path);

// The position (from 0) of `--index N` among `count` items; an error for
// anything else.
int chosenPosition(const QString& command, const QString& value, std::size_t count, const QString& what);

} // namespace kestrova::cli
