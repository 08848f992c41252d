#include "core/net/secret_mask.h"

#include "core/net/basic_auth.h"

#include <algorithm>

namespace kestrova {

SecretMask& SecretMask::add(const QString& secret)
{
    if (!secret.isEmpty() && !secrets_.contains(secret)) {
        secrets_.append(secret);
        // A longer secret that holds a shorter one goes first, so that no
        // part of it is left beside a replaced piece.
        std::stable_sort(secrets_.begin(), secrets_.end(),
                         [](const QString& a, const QString& b) { return a.size() > b.size(); });
    }
    return *this;
}

SecretMask& SecretMask::addCredentials(const QString& user, const QString& password)
{
    if (password.isEmpty())
        return *this;
    add(password);
    add(QString(password).remove(QLatin1Char(' ')));
    add(QString::fromLatin1(basicAuthorization(user, password).mid(6)));
    return *this;
}

QString SecretMask::apply(QString text) const
{
    for (const QString& secret : secrets_)
        text.replace(secret, replacement());
    return text;
}

QByteArray SecretMask::apply(QByteArray bytes) const
{
    const QByteArray mark = replacement().toUtf8();
    for (const QString& secret : secrets_)
        bytes.replace(secret.toUtf8(), mark);
    return bytes;
}

} // namespace kestrova
