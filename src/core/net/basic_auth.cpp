/*
 * Builds the credentials header: user "a" with password "b" gives "Basic YTpi".
 */
#include "core/net/basic_auth.h"

namespace kestrova {

QByteArray basicAuthorization(const QString& user, const QString& password)
{
    // SecretMask cuts this prefix off by its six characters, so its length must stay.
    return "Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64();
}

} // namespace kestrova
