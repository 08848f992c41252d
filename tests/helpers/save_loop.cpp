// Child program for the kill-safety test: saves a notes file over and over
// until it is killed. Prints "ready" once the first save is on disk.
//
//   kestrova_save_loop PATH KEYTEXT KILOBYTES api|blocks
//
// "api" runs every save through saveNotesFile (new salt and key each time);
// "blocks" derives one key and then repeats only encryption and the atomic
// write, so that nearly all of its time is spent writing.
#include "core/notesfile/notes_file.h"
#include "save_loop_document.h"

#include <cstdio>
#include <cstring>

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

    const CryptoService crypto;
    const QByteArray salt = crypto.generateSalt();
    const QByteArray key = api ? QByteArray() : crypto.deriveKey(keyText, salt);
    for (int round = 0;; ++round) {
        const QString document = test::saveLoopDocument(round, kilobytes);
        if (api) {
            const SaveResult r = saveNotesFile(path, keyText, document).result();
            if (!r.ok) {
                std::fprintf(stderr, "save failed: %s\n", qPrintable(r.error));
                return 1;
            }
        } else {
            try {
                writeFileAtomically(path, encryptNotesDocument(document, salt, key));
            } catch (const std::exception& e) {
                std::fprintf(stderr, "save failed: %s\n", e.what());
                return 1;
            }
        }
        if (round == 0) {
            std::puts("ready");
            std::fflush(stdout);
        }
    }
}
