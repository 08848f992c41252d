// How a finished reply is read: an answer with its status and body, or a
// transport failure. The replies are built by hand so that each case is
// exactly the state Qt leaves a reply in, whatever the timing on the wire.
#include "core/site/http_answer.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <gtest/gtest.h>

using namespace kestrova;

namespace {

// Feeds takeHttpAnswer() hand-made replies and checks whether the result counts as an answer or as
// a transport failure. The reply class fills in operation, status, headers, error and body in its
// constructor and is finished from the start, so no event loop or network is needed. The test then
// walks a table in which the declared length, the bytes present, the status and the operation
// vary, and compares the outcome field by field.
class CannedReply final : public QNetworkReply {
public:
    CannedReply(int status, QList<QPair<QByteArray, QByteArray>> headers, QByteArray body,
                QNetworkReply::NetworkError error = QNetworkReply::NoError,
                QNetworkAccessManager::Operation op = QNetworkAccessManager::PostOperation)
        : body_(std::move(body))
    {
        setOperation(op);
        // Status 0 leaves the attribute unset, as in a reply that got no status line; the refused
        // connection in the table uses this.
        if (status)
            setAttribute(QNetworkRequest::HttpStatusCodeAttribute, status);
        for (const auto& [name, value] : headers)
            setRawHeader(name, value);
        if (error != QNetworkReply::NoError)
            setError(error, QStringLiteral("Connection closed"));
        // A QIODevice has to be open before read() or readAll() hands out data.
        open(QIODevice::ReadOnly);
        setFinished(true);
    }
    void abort() override {}
    // The base class counts bytes that QIODevice has already moved into its own buffer, so the sum
    // stays right after a partial read.
    qint64 bytesAvailable() const override { return body_.size() - pos_ + QNetworkReply::bytesAvailable(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        // Clamped to what is left: for the 1008-byte body a first request of 16384 copies 1008
        // bytes, and the next one copies 0.
        const qint64 n = std::min(maxSize, qint64(body_.size()) - pos_);
        std::memcpy(data, body_.constData() + pos_, size_t(n));
        pos_ += n;
        return n;
    }

private:
    QByteArray body_;
    qint64 pos_ = 0;
};

TEST(TakeHttpAnswer, ABodyShorterThanItsLengthIsNoAnswer)
{
    // 1000 blanks and the 8 characters of the JSON make 1008 bytes, the Content-Length that the
    // first rows declare.
    const QByteArray full = QByteArray(1000, ' ') + R"({"id":1})";
    struct Case {
        const char* name;
        int status;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        QNetworkReply::NetworkError error;
        QNetworkAccessManager::Operation op;
        // Neither status nor Qt error decides alone: a 500 with 2 of 2 bytes is an answer, a 200
        // with 10 of 1008 bytes is not, even when Qt reports no error.
        bool answered;
    } cases[] = {
        {"complete body", 200, {{"Content-Length", "1008"}}, full, QNetworkReply::NoError,
         QNetworkAccessManager::PostOperation, true},
        {"closed right after the header, Qt saw no error", 200, {{"Content-Length", "1008"}}, {},
         QNetworkReply::NoError, QNetworkAccessManager::PostOperation, false},
        {"closed after ten bytes, Qt saw no error", 200, {{"Content-Length", "1008"}}, full.left(10),
         QNetworkReply::NoError, QNetworkAccessManager::PostOperation, false},
        {"closed early and reported", 200, {{"Content-Length", "1008"}}, full.left(10),
         QNetworkReply::RemoteHostClosedError, QNetworkAccessManager::PostOperation, false},
        {"short error page is still an answer when complete", 500, {{"Content-Length", "2"}}, "no",
         QNetworkReply::InternalServerError, QNetworkAccessManager::PostOperation, true},
        {"short error page", 500, {{"Content-Length", "20"}}, "no", QNetworkReply::InternalServerError,
         QNetworkAccessManager::PostOperation, false},
        {"no length: the close ends the body", 200, {}, "abc", QNetworkReply::NoError,
         QNetworkAccessManager::GetOperation, true},
        {"decompressed body (Qt drops the length)", 200, {{"Content-Encoding", "gzip"}}, full,
         QNetworkReply::NoError, QNetworkAccessManager::GetOperation, true},
        {"204 carries no body", 204, {{"Content-Length", "50"}}, {}, QNetworkReply::NoError,
         QNetworkAccessManager::PostOperation, true},
        {"304 carries no body", 304, {{"Content-Length", "50"}}, {}, QNetworkReply::NoError,
         QNetworkAccessManager::GetOperation, true},
        {"HEAD carries no body", 200, {{"Content-Length", "50"}}, {}, QNetworkReply::NoError,
         QNetworkAccessManager::HeadOperation, true},
        {"no status at all", 0, {}, {}, QNetworkReply::ConnectionRefusedError,
         QNetworkAccessManager::GetOperation, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CannedReply reply(c.status, c.headers, c.body, c.error, c.op);
        const HttpAnswer a = takeHttpAnswer(reply);
        EXPECT_EQ(a.answered, c.answered);
        if (c.answered) {
            EXPECT_EQ(a.status, c.status);
            EXPECT_EQ(a.body, c.body);
            EXPECT_TRUE(a.transportError.isEmpty());
        } else {
            // A cut body leaves nothing behind, so a row with status 200 and ten bytes still
            // yields status 0 and an empty body.
            EXPECT_EQ(a.status, 0);
            EXPECT_TRUE(a.body.isEmpty());
            EXPECT_FALSE(a.transportError.isEmpty());
        }
    }
}

} // namespace
