// Child program for the kill-safety test: saves a notes file over and over
// until it is killed. Prints "ready" once the first save is on disk.
//
//   kestrova_save_loop PATH KEYTEXT KILOBYTES api|blocks
//
// "api" writes every save as the store does (new salt and key each time,
// the file written as it is encrypted); "blocks" derives one key and then
// repeats only encryption and the atomic write of the whole text, so that
// nearly all of its time is spent writing.
#include "core/notesfile/notes_file.h"
#include "save_loop_document.h"

#include <cstdio>
#include <cstring>
#include <optional>

using namespace kestrova;

int main(int argc, char** argv)
{
    if (argc != 5 || (std::strcmp(argv[4], "api") != 0 && std::strcmp(argv[4], "blocks") != 0)) {
        std::fprintf(stderr, "usage: kestrova_save_loop PATH KEYTEXT KILOBYTES api|blocks\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const QString keyText = QString::fromUtf8(argv[2]);
    const int kilobytes = std::atoi(argv[3]);
    const bool api = std::strcmp(argv[4], "api") == 0;

    const NotesFileKeys keys(keyText);
    const std::optional<NotesFileKey> fixedKey = api ? std::nullopt : std::optional(keys.forNewFile());
    for (int round = 0;; ++round) {
        const QString document = test::saveLoopDocument(round, kilobytes);
        try {
            if (api) {
                const QStringView parts[] = {document};
                writeNotesFile(path, parts, keys.forNewFile());
            } else {
                writeFileAtomically(path, encryptNotesDocument(document, *fixedKey));
            }
        } catch (const std::exception& e) {
            std::fprintf(stderr, "save failed: %s\n", e.what());
            return 1;
        }
        if (round == 0) {
            std::puts("ready");
            std::fflush(stdout);
        }
    }
}
