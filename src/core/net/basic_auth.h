#pragma once
// The one place that builds an HTTP Basic Authorization header value.
#include <QByteArray>
#include <QString>

namespace kestrova {

// "Basic " followed by the Base64 of the UTF-8 of "user:password". The
// caller checks that neither holds what a header cannot carry (see
// fitsInHttpHeader) and that the user has no colon.
QByteArray basicAuthorization(const QString& user, const QString& password);

} // namespace kestrova
