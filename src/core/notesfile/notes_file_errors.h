#pragma once
// The errors of reading and writing notes files. Every failure here is
// thrown as one of these (or as a CryptoError of the primitives beneath);
// the message says why, and never holds a key, a key text or a passphrase.
#include <QString>

#include <exception>
#include <stdexcept>

namespace kestrova {

// A notes file that cannot be read or written; the message says why.
class NotesFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    explicit NotesFileError(const QString& message)
        : std::runtime_error(message.toStdString())
    {
    }
};

// A version-2 file was read without a passphrase.
class PassphraseRequiredError : public NotesFileError {
public:
    using NotesFileError::NotesFileError;
};

// A version-2 file whose MAC does not match: the passphrase is wrong or the
// file was changed (the two cannot be told apart).
class PassphraseMismatchError : public NotesFileError {
public:
    using NotesFileError::NotesFileError;
};

// A notes file of a version this program does not know.
class UnsupportedVersionError : public NotesFileError {
public:
    using NotesFileError::NotesFileError;
};

// The message of an error, as text to show.
inline QString errorText(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

} // namespace kestrova
