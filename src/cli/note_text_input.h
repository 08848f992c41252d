#pragma once
// The text of a note as the commands that write one take it: --note TEXT on
// the command line (for scripts), or --note-file FILE, where "-" is standard
// input. A note read from a file or standard input never shows in the list of
// processes, as a command line does to every local user.
#include "cli/notes_io.h"

#include <QString>

#include <optional>

namespace kestrova::cli {

// The longest note taken from a file or standard input: 1 MiB of UTF-8.
inline constexpr qint64 kMaxNoteFileBytes = 1024 * 1024;

// The note given with --note or --note-file (the command must accept both
// as options with a value), or nullopt when neither was given. Both at once
// is a usage error. A file must be UTF-8 text of at most kMaxNoteFileBytes;
// one line feed at its end (as editors write it, or "\r\n") is not part of
// the note. Errors name `command` and the file, never the note.
std::optional<QString> noteTextInput(const QString& command, const ParsedArgs& parsed);

} // namespace kestrova::cli
