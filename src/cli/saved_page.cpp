/*
 * Reads a saved HTML page into its text and its title. The path is checked for existence, kind and
 * size before the file is opened, and each failed check is a usage error.
 */
#include "cli/saved_page.h"

#include "cli/cli.h"
#include "core/html/html_document.h"
#include "core/html/page_text.h"

#include <QFile>
#include <QFileInfo>

namespace kestrova::cli {

SavedPage readSavedPage(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        throw CliError(QStringLiteral("no page file %1").arg(path), 2);
    // A FIFO or a device would be read for ever.
    if (!info.isFile())
        throw CliError(QStringLiteral("%1 is no regular file").arg(path), 2);
    // The limit is 33554432 bytes; shifted right by 20 it appears as 32 in the message.
    if (info.size() > kMaxPageFileSize)
        throw CliError(QStringLiteral("%1 is larger than %2 MB").arg(path).arg(kMaxPageFileSize >> 20), 2);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw CliError(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()), 2);
    // The size was taken before opening, so the read has its own bound in case the file has grown.
    const QString html = QString::fromUtf8(file.read(kMaxPageFileSize + 1).left(kMaxPageFileSize));
    SavedPage page;
    page.text = pageTextOfHtml(html);
    const std::shared_ptr<const HtmlDocument> document = HtmlDocument::parse(html);
    // Only the head is searched, so a title element inside the body is not used. simplified() also
    // joins inner white space: "A \n B" becomes "A B".
    if (const HtmlElement title = document->head().firstDescendant([](const HtmlElement& e) { return e.hasLocalName(u"title"); }))
        page.title = title.textContent().simplified();
    return page;
}

} // namespace kestrova::cli
