#pragma once
// The one place where secrets leave texts: every form in which a secret can
// come back in an error text, a log line or an echoed answer body is
// replaced by "[key]".
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kestrova {

class SecretMask {
public:
    SecretMask() = default;

    // A secret as it is (a submission key, a passphrase).
    SecretMask& add(const QString& secret);
    // A password sent in a Basic Authorization header: the password, the
    // password without its blanks (WordPress shows application passwords in
    // groups and ignores the blanks) and the header's Base64 form.
    SecretMask& addCredentials(const QString& user, const QString& password);

    QString apply(QString text) const;
    QByteArray apply(QByteArray bytes) const;

    bool isEmpty() const { return secrets_.isEmpty(); }

    static QString replacement() { return QStringLiteral("[key]"); }

private:
    QStringList secrets_;
};

} // namespace kestrova
