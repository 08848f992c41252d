// The one Basic-authorization builder and the one secret masker.
#include "core/net/basic_auth.h"
#include "core/net/secret_mask.h"

#include <gtest/gtest.h>

using namespace kestrova;

TEST(BasicAuthorization, IsBase64OfUserColonPasswordInUtf8)
{
    EXPECT_EQ(basicAuthorization(QStringLiteral("demo"), QStringLiteral("abcd efgh")),
              QByteArray("Basic ") + QByteArray("demo:abcd efgh").toBase64());
    // ü and ß take two bytes each in UTF-8 but one in Latin-1, so encoding the text in the wrong
    // charset would give different Base64.
    EXPECT_EQ(basicAuthorization(QStringLiteral("jürgen"), QStringLiteral("ß")),
              QByteArray("Basic ") + QStringLiteral("jürgen:ß").toUtf8().toBase64());
}

TEST(SecretMask, HidesEveryFormOfACredentialAndNothingElse)
{
    const QString password = QStringLiteral("abcd efgh ijkl");
    // One password has to be found in three forms: as typed, with its blanks removed, and inside
    // the Base64 of "demo:" plus the password. The last case shows that a single group of it,
    // "abcd", stays readable.
    const SecretMask mask = SecretMask().add(QStringLiteral("key-123")).addCredentials(QStringLiteral("demo"), password);
    // mid(6) drops "Basic " and leaves the bare Base64, the part expected to be masked.
    const QString header = QString::fromLatin1(basicAuthorization(QStringLiteral("demo"), password).mid(6));
    const struct {
        QString text;
        QString masked;
    } cases[] = {
        {QStringLiteral("pw abcd efgh ijkl."), QStringLiteral("pw [key].")},
        {QStringLiteral("sent abcdefghijkl"), QStringLiteral("sent [key]")},
        {QStringLiteral("Authorization: Basic ") + header, QStringLiteral("Authorization: Basic [key]")},
        {QStringLiteral("x-api-key: key-123 key-123"), QStringLiteral("x-api-key: [key] [key]")},
        {QStringLiteral("abcd alone is no secret"), QStringLiteral("abcd alone is no secret")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(mask.apply(c.text), c.masked);
        // The byte form must agree with the string form.
        EXPECT_EQ(mask.apply(c.text.toUtf8()), c.masked.toUtf8());
    }
    // Empty secrets are no secrets: nothing is replaced.
    EXPECT_EQ(SecretMask().add(QString()).addCredentials(QStringLiteral("u"), QString()).apply(QStringLiteral("a")),
              QStringLiteral("a"));
}
