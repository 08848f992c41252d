#pragma once
// The CLI speaks English. The core's messages that the app shows in its own
// language (their source texts are German) are said here in English, from
// the app's English catalogue built into the CLI. Only the contexts named in
// cli_translations.cpp are taken from it.
namespace kestrova::cli {

// Installs the English texts on the running application (once, at start).
void installCliTranslations();

} // namespace kestrova::cli
