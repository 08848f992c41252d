#include "core/html/character_references.h"

#include "core/html/html_document.h"

#include <QStringList>

namespace kestrova {

namespace {

QString resolveInPart(const QString& text)
{
    // The HTML parser holds the complete reference tables and rules, so the
    // text goes through it as the content of the body. Characters the parser
    // would read as markup or change on the way (a tag's "<", CR) are
    // given as references of their own; the leading "x" keeps white space at
    // the start of the text from being dropped before the body.
    QString escaped;
    escaped.reserve(text.size() + 32);
    escaped += u"<!DOCTYPE html><body>x";
    for (const QChar c : text) {
        if (c == u'<')
            escaped += u"&lt;";
        else if (c == u'\r')
            escaped += u"&#13;";
        else
            escaped += c;
    }
    const auto document = HtmlDocument::parse(escaped);
    return document->body().textContent().mid(1);
}

} // namespace

QString resolveCharacterReferences(const QString& text)
{
    if (!text.contains(u'&'))
        return text;
    // The parser drops NUL characters; they stay between the parts.
    QStringList parts = text.split(QChar(u'\0'));
    for (QString& part : parts)
        part = resolveInPart(part);
    return parts.join(QChar(u'\0'));
}

} // namespace kestrova
