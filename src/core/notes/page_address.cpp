/*
 * Turns an address into a text key that can be compared. The trimmed text loses its fragment, is
 * encoded when it holds characters outside ASCII, and is then split into scheme, authority, path
 * and query, which are joined again in normal form. The helpers handle one part or one rule apiece
 * and keep no state between calls.
 */
#include "core/notes/page_address.h"

#include <QUrl>

namespace kestrova {

namespace {

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Length of the scheme at the start of `text` when "scheme://" follows; 0
// when there is none.
qsizetype schemeLength(QStringView text)
{
    if (text.isEmpty() || !isAsciiLetter(text[0]))
        return 0;
    qsizetype i = 1;
    while (i < text.size()
           && (isAsciiLetter(text[i]) || text[i].isDigit() || text[i] == u'+' || text[i] == u'-' || text[i] == u'.'))
        ++i;
    if (text.mid(i).startsWith(QLatin1String("://")))
        return i;
    return 0;
}

// Upper-cases the two hex digits after each '%'.
void upperPercentEscapes(QString& text)
{
    for (qsizetype i = 0; i + 2 < text.size(); ++i) {
        if (text[i] != u'%')
            continue;
        for (qsizetype k = i + 1; k <= i + 2; ++k) {
            if (text[k] >= u'a' && text[k] <= u'f')
                text[k] = QChar(text[k].unicode() - u'a' + u'A');
        }
    }
}

bool hasNonAscii(QStringView text)
{
    for (QChar c : text) {
        if (c.unicode() >= 0x80)
            return true;
    }
    return false;
}

// Drops ":80" for http and ":443" for https at the end of an authority.
QString withoutDefaultPort(const QString& scheme, QString authority)
{
    const qsizetype bracket = authority.lastIndexOf(u']');
    const qsizetype colon = authority.lastIndexOf(u':');
    if (colon < 0 || colon < bracket || colon < authority.lastIndexOf(u'@'))
        return authority;
    const QStringView port = QStringView(authority).mid(colon + 1);
    if ((scheme == QLatin1String("http") && port == QLatin1String("80"))
        || (scheme == QLatin1String("https") && port == QLatin1String("443")) || port.isEmpty())
        authority.truncate(colon);
    return authority;
}

} // namespace

QString pageKey(QStringView address)
{
    QStringView text = address.trimmed();
    if (const qsizetype hash = text.indexOf(u'#'); hash >= 0)
        text = text.first(hash);

    // Declared outside the block because `text` becomes a view into it and is read until the end.
    QString encoded;
    // The fragment is already gone, so non-ASCII characters there cause no encoding. ASCII
    // addresses bypass QUrl and keep their spelling.
    if (hasNonAscii(text)) {
        const QUrl url(text.toString());
        if (url.isValid())
            encoded = url.toString(QUrl::FullyEncoded | QUrl::RemoveFragment);
        else
            encoded = text.toString();
        text = encoded;
    }

    const qsizetype schemeEnd = schemeLength(text);
    QString key;
    key.reserve(text.size());
    QStringView rest = text;
    if (schemeEnd > 0) {
        const QString scheme = text.first(schemeEnd).toString().toLower();
        rest = text.mid(schemeEnd + 3);
        qsizetype authorityEnd = 0;
        while (authorityEnd < rest.size() && rest[authorityEnd] != u'/' && rest[authorityEnd] != u'?')
            ++authorityEnd;
        QString authority = rest.first(authorityEnd).toString();
        // Only the host part is free of case; user information keeps it.
        const qsizetype at = authority.lastIndexOf(u'@');
        authority = authority.first(at + 1) + authority.mid(at + 1).toLower();
        key += scheme;
        key += QLatin1String("://");
        key += withoutDefaultPort(scheme, authority);
        rest = rest.mid(authorityEnd);
    }

    const qsizetype question = rest.indexOf(u'?');
    QStringView path = question >= 0 ? rest.first(question) : rest;
    // Takes off one slash, before the query is appended: "/x//" becomes "/x/", and "/x/?q=1"
    // becomes "/x?q=1".
    if (path.endsWith(u'/'))
        path.chop(1);
    const qsizetype pathStart = key.size();
    key += path;
    if (question >= 0)
        key += rest.mid(question);
    if (key.indexOf(u'%', pathStart) >= 0)
        upperPercentEscapes(key);
    return key;
}

} // namespace kestrova
