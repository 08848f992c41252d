#pragma once
// The text ends of the pipeline: document text to UTF-8 on a save, UTF-8
// back to text on a load.
#include "core/notesfile/byte_sink.h"

#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringView>

namespace kestrova {

// Document text → UTF-8, handed to the next stage in slices. Each piece of
// text gives the bytes that QString::toUtf8 gives for it on its own (a lone
// surrogate becomes what toUtf8 makes of it).
class Utf8Encoder {
public:
    explicit Utf8Encoder(ByteSink& next);
    void write(QStringView text);
    void finish() { next_.finish(); }

private:
    ByteSink& next_;
    QStringEncoder encoder_;
    QByteArray buffer_;
};

// Strict UTF-8 → text: malformed sequences, overlong forms, surrogates and
// code points above U+10FFFF make it fail. A byte order mark is kept
// wherever it stands. Bytes may come split anywhere.
class Utf8Decoder : public ByteSink {
public:
    // expectedBytes: how many bytes will come, as far as known (room for the text).
    explicit Utf8Decoder(qsizetype expectedBytes);
    void write(QByteArrayView bytes) override;
    void finish() override;
    // After finish(): whether all bytes were valid.
    bool ok() const { return !failed_; }
    QString takeText();

private:
    void decode(QByteArrayView bytes);

    QStringDecoder decoder_;
    QString text_;
    qsizetype used_ = 0;
    QByteArray pending_; // the start of a character whose other bytes are still to come
    bool failed_ = false;
};

} // namespace kestrova
