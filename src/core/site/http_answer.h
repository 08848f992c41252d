#pragma once
// What the site's HTTP answers look like to the clients: the body text under
// the character set rule, and the split between an answer (any status code)
// and a transport failure.
#include <QByteArray>
#include <QString>

class QNetworkReply;

namespace kestrova {
struct BoundedResult;
}

namespace kestrova {

// Decodes an answer body by its Content-Type header value:
//  - a "charset" parameter names the character set (quotes and case do not
//    matter); a name that is not recognised, and the machine-dependent
//    "locale"/"system", fall back to ISO-8859-1;
//  - without a charset parameter, the media type "application/json" is read
//    as UTF-8 and everything else, also a missing header (empty text), as
//    ISO-8859-1.
// Malformed byte sequences become U+FFFD; decoding never fails.
QString decodeHttpBodyText(const QByteArray& body, const QString& contentType);

struct HttpAnswer {
    bool answered = false;   // a status code arrived and the body came complete
    int status = 0;
    QByteArray body;
    QString contentType;     // the Content-Type header value; empty when absent
    QString transportError;  // the transport's error text when !answered
};

// Reads a finished reply. A reply counts as answered when it carries an HTTP
// status code and did not break off at the network layer (connection refused
// or closed early, name look-up, TLS, time-out, abort, proxy); HTTP error
// codes such as 401 or 500 are answers. A body shorter than its
// Content-Length header is a connection closed early, even when Qt reports
// no error for it.
HttpAnswer takeHttpAnswer(QNetworkReply& reply);
// The same for a reply watched under request limits (core/net): its body is
// the result's, and a reply stopped by a limit is no answer, the limit's
// reason its transport error.
HttpAnswer takeHttpAnswer(QNetworkReply& reply, const BoundedResult& bounded);

// Whether `value` may stand in a request header: no control characters (CR
// and LF would start a new header).
bool fitsInHttpHeader(const QString& value);

} // namespace kestrova
