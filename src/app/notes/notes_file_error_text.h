#pragma once
// The German text the app shows for a notes file that could not be opened
// or saved. The store and the file format report their failures in short
// English texts (which the CLI prints and the debug log keeps); this is the
// one place that says them in the language of the UI.
#include <QString>

namespace kestrova {

// The German text for `error` as the notes store or the file format give it.
// A key mismatch (a file whose name or passphrase does not open it) adds that
// the file's name is part of its key. An unknown text comes back as it is.
QString notesFileErrorText(const QString& error);

} // namespace kestrova
