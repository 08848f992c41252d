/*
 * Frames the text of a save and writes it to disk while hashing it.
 */
#include "core/notesfile/file_stages.h"

namespace kestrova {

FrameWriter::FrameWriter(QByteArray head, std::function<QByteArray()> tail, ByteSink& next)
    : head_(std::move(head))
    , tail_(std::move(tail))
    , next_(next)
{
}

void FrameWriter::writeHead()
{
    if (headWritten_)
        return;
    headWritten_ = true;
    next_.write(head_);
}

void FrameWriter::write(QByteArrayView bytes)
{
    writeHead();
    next_.write(bytes);
}

void FrameWriter::finish()
{
    // Without any write() the head is still missing here.
    writeHead();
    next_.write(tail_());
    next_.finish();
}

HashingFileWriter::HashingFileWriter(const QString& path)
    : file_(path)
{
}

void HashingFileWriter::write(QByteArrayView bytes)
{
    hash_.update(bytes);
    file_.write(bytes);
    size_ += bytes.size();
}

void HashingFileWriter::finish()
{
    // Does not commit: the caller does so once the whole pipeline has succeeded, so a failed save
    // keeps the old file.
    sha256_ = hash_.final();
}

} // namespace kestrova
