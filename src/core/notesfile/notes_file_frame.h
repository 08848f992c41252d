#pragma once
// The JSON frame of a notes file: its members around the Base64 cipher text.
#include "core/notesfile/notes_file_key.h"

#include <QByteArray>
#include <QByteArrayView>

#include <memory>
#include <string_view>

namespace kestrova {

// The text before the Base64 of the cipher text, as written: version 1
// {"data":" and version 2 {"v":2,…,"iv":"…","data":" (member order fixed).
QByteArray notesFileHead(const NotesKeyParameters& parameters, const QByteArray& iv);
// The text after it: version 1 ","iv":"…","salt":"…"} and version 2
// ","mac":"…"}. `mac` is ignored for version 1.
QByteArray notesFileTail(const NotesKeyParameters& parameters, const QByteArray& iv, const QByteArray& mac);

// The members of a file text, read lazily. The writer's own compact forms
// are matched without a parse; anything else goes through the JSON parser.
// The text must outlive the frame.
class NotesFileFrame {
public:
    // Throws NotesFileError for a text that is not a JSON object and
    // UnsupportedVersionError for a version this program does not know.
    explicit NotesFileFrame(QByteArrayView fileText);
    ~NotesFileFrame();
    NotesFileFrame(const NotesFileFrame&) = delete;
    NotesFileFrame& operator=(const NotesFileFrame&) = delete;

    // 1 or 2.
    int version() const { return version_; }
    // A string member; NotesFileError when it is missing or not a string.
    std::string_view member(const char* name) const;
    // The bytes of a Base64 member; NotesFileError when it is not canonical.
    QByteArray base64Member(const char* name) const;
    // Version 2: "iter", checked to be a whole number in the accepted range,
    // after "kdf" was checked to name PBKDF2-HMAC-SHA256.
    int iterations() const;

private:
    struct Parsed;
    std::unique_ptr<Parsed> parsed_;
    int version_ = 1;
};

} // namespace kestrova
