#include "core/store/document_parts.h"

namespace kestrova {

std::vector<QStringView> documentParts(const std::vector<QString>& front, const QString& tail)
{
    std::vector<QStringView> parts;
    parts.reserve(front.size() + 1);
    for (auto it = front.rbegin(); it != front.rend(); ++it)
        parts.emplace_back(*it);
    parts.emplace_back(tail);
    return parts;
}

QString joinDocument(const std::vector<QString>& front, const QString& tail)
{
    if (front.empty())
        return tail;
    const std::vector<QStringView> parts = documentParts(front, tail);
    qsizetype size = 0;
    for (const QStringView part : parts)
        size += part.size();
    QString out;
    out.reserve(size);
    for (const QStringView part : parts)
        out += part;
    return out;
}

void appendWriteBack(QString& out, NoteEntryList::const_iterator first, NoteEntryList::const_iterator last)
{
    qsizetype size = out.size();
    for (auto it = first; it != last; ++it)
        size += it->html().size() + 1;
    out.reserve(size);
    for (auto it = first; it != last; ++it) {
        if (it != first)
            out += u'\n';
        out += it->html();
    }
}

} // namespace kestrova
