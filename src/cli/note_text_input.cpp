/*
 * Gets the text of a note from the command line, a file or standard input. Input from a file or
 * standard input is read as bytes up to a limit, loses one line end and is then decoded strictly
 * as UTF-8, while text given inline is returned as it is.
 */
#include "cli/note_text_input.h"

#include <QFile>
#include <QStringDecoder>

#include <cstdio>

namespace kestrova::cli {
namespace {

// Up to one byte more than the limit, so that a longer input shows.
QByteArray readBounded(QFile& file, const QString& name)
{
    // One read may deliver only part of a pipe's data, so reading goes on until the end or the
    // extra byte. The line end counts too: 1048576 bytes of text plus "\n" make 1048577 and are
    // refused.
    QByteArray bytes;
    while (bytes.size() <= kMaxNoteFileBytes) {
        const QByteArray chunk = file.read(kMaxNoteFileBytes + 1 - bytes.size());
        if (chunk.isEmpty()) {
            if (file.error() != QFileDevice::NoError)
                throw CliError(QStringLiteral("cannot read the note from %1: %2").arg(name, file.errorString()));
            break;
        }
        bytes += chunk;
    }
    if (bytes.size() > kMaxNoteFileBytes)
        throw CliError(QStringLiteral("the note in %1 is longer than %2 bytes").arg(name).arg(kMaxNoteFileBytes));
    return bytes;
}

// "-" is compared literally, so a file of that name has to be given as "./-".
QByteArray noteBytes(const QString& source)
{
    QFile file;
    if (source == QLatin1String("-")) {
        if (!file.open(stdin, QIODevice::ReadOnly))
            throw CliError(QStringLiteral("cannot read the note from standard input"));
        return readBounded(file, QStringLiteral("standard input"));
    }
    file.setFileName(source);
    if (!file.open(QIODevice::ReadOnly))
        throw CliError(QStringLiteral("cannot read the note from %1: %2").arg(source, file.errorString()));
    return readBounded(file, source);
}

} // namespace

std::optional<QString> noteTextInput(const QString& command, const ParsedArgs& parsed)
{
    const std::optional<QString> inline_ = parsed.value(QStringLiteral("--note"));
    const std::optional<QString> source = parsed.value(QStringLiteral("--note-file"));
    if (inline_ && source)
        throw CliError(QStringLiteral("%1 takes either --note or --note-file, not both").arg(command), 2);
    if (!source)
        return inline_;

    QByteArray bytes = noteBytes(*source);
    // Just one line end goes: "a\n\n" becomes "a\n".
    if (bytes.endsWith("\r\n"))
        bytes.chop(2);
    else if (bytes.endsWith('\n'))
        bytes.chop(1);
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    const QString name = *source == QLatin1String("-") ? QStringLiteral("standard input") : *source;
    // Asked after the conversion to QString, since the decoder notes errors while it converts.
    if (utf8.hasError())
        throw CliError(QStringLiteral("the note in %1 is not UTF-8 text").arg(name));
    return text;
}

} // namespace kestrova::cli
