#pragma once
// The file end of a save: the JSON frame around the Base64 text, and the
// file it goes to with its SHA-256 taken beside.
#include "core/crypto/sha256.h"
#include "core/notesfile/byte_sink.h"
#include "core/notesfile/file_bytes.h"

#include <functional>

namespace kestrova {

// Puts `head` before the text that passes and the text that `tail` gives
// once it has passed (the tail may depend on it, as a MAC does).
class FrameWriter : public ByteSink {
public:
    FrameWriter(QByteArray head, std::function<QByteArray()> tail, ByteSink& next);
    void write(QByteArrayView bytes) override;
    void finish() override;

private:
    void writeHead();

    QByteArray head_;
    std::function<QByteArray()> tail_;
    ByteSink& next_;
    bool headWritten_ = false;
};

// Writes what passes to a file replaced atomically (AtomicFile), counting
// and hashing it on the way. The file takes its place on commit().
class HashingFileWriter : public ByteSink {
public:
    explicit HashingFileWriter(const QString& path);
    void write(QByteArrayView bytes) override;
    void finish() override;
    void commit() { file_.commit(); }

    qsizetype size() const { return size_; }
    const QByteArray& sha256() const { return sha256_; } // after finish()

private:
    AtomicFile file_;
    Sha256 hash_;
    qsizetype size_ = 0;
    QByteArray sha256_;
};

} // namespace kestrova
