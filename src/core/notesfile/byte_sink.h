#pragma once
// One stage of the pipeline of a save or a load: it takes bytes in pieces,
// does its one job and hands what it makes to the next stage.
#include <QByteArray>
#include <QByteArrayView>

namespace kestrova {

class ByteSink {
public:
    virtual ~ByteSink() = default;
    // More bytes, in order.
    virtual void write(QByteArrayView bytes) = 0;
    // The end of the bytes: the stage hands on what it still holds and
    // finishes the next stage. Nothing may follow.
    virtual void finish() = 0;
};

// The last stage of a pipeline in memory: collects the bytes.
class ByteArraySink : public ByteSink {
public:
    explicit ByteArraySink(qsizetype expected = 0) { bytes_.reserve(expected); }
    void write(QByteArrayView bytes) override { bytes_.append(bytes); }
    void finish() override {}
    QByteArray take() { return std::move(bytes_); }

private:
    QByteArray bytes_;
};

} // namespace kestrova
