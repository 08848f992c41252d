#pragma once
// Sends one note entry to the site's submission endpoint as a post.
#include <QByteArray>
#include <QFuture>
#include <QString>

#include <stdexcept>

class QNetworkAccessManager;

namespace kestrova {

struct Settings;

// A submission that got no HTTP answer (no connection, name look-up or TLS
// failure, connection closed before the answer was complete), or a key that
// cannot be sent in a header. The message never holds the submission key.
class SubmitError : public std::runtime_error {
public:
    explicit SubmitError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message)
    {
    }
    const QString& message() const { return message_; }

private:
    QString message_;
};

// The compact UTF-8 JSON body of a submission, members in this order:
// {"title","content","status","slug","meta":{"strId","strURL"}}, where "slug"
// and "meta.strURL" both hold the page address.
QByteArray submissionBody(const QString& id, const QString& pageAddress, const QString& title,
                          const QString& content, const QString& status);

// POSTs the submission to settings.submitUrl() with the headers
// "Content-Type: application/json; charset=utf-8" and
// "x-api-key: <settings.submissionKey>", in this order, and the body of
// submissionBody(). Redirects are not followed (a 3xx is the answer).
//
// When the answer arrives, writes one debug log line: for status 200
// "Beitrag erfolgreich gesendet: <body text>", otherwise
// "Fehler: <code> <body text>" (body text by the feed's character set rule);
// the future then yields the status code, whatever it is. Without an HTTP
// answer the future fails with SubmitError and nothing is logged.
// Each call sends one request; calls may overlap.
QFuture<int> submitPost(QNetworkAccessManager& nam, const Settings& settings, const QString& id,
                        const QString& pageAddress, const QString& title, const QString& content,
                        const QString& status);

} // namespace kestrova
