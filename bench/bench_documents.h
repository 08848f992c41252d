#pragma once
// Notes list documents for the benchmarks, built as saves build them.
#include "core/notes/notes_document.h"
#include "core/notesfile/notes_file.h"

#include <QDateTime>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>

namespace kestrova::bench {

// Entries number `first` to `first + count - 1`, newest first, joined as a
// document body. Every third comment has a second line, every fifth also
// `thirdLine`.
inline QString makeEntries(int count, int first, const QString& thirdLine)
{
    QStringList parts;
    parts.reserve(count);
    const QDateTime start(QDate(2023, 1, 1), QTime(8, 0, 0));
    for (int n = 0; n < count; ++n) {
        const int i = first + n;
        const QString address =
            QStringLiteral("https://www.example.org/artikel/%1/seite-%2?ref=notiz&x=%3").arg(i % 97).arg(i).arg(i * 7);
        const QString title = QStringLiteral("Artikel %1 \u2013 \u00dcber <Dinge> & mehr").arg(i);
        QString note = QStringLiteral("Gute Quelle Nummer %1, gelesen am Morgen.").arg(i);
        if (i % 3 == 0)
            note += QStringLiteral("\nZweite Zeile mit Umlauten \u00e4\u00f6\u00fc und \"Zitat\".");
        if (i % 5 == 0)
            note += QLatin1Char('\n') + thirdLine;
        parts.append(buildNoteEntry(start.addSecs(i * 37), address, title, note));
    }
    std::reverse(parts.begin(), parts.end());
    return parts.join(QString());
}

// The document of `count` entries from `make`, built once per count. Each
// benchmark program has one kind of document, so one cache serves it.
inline const QString& cachedDocument(int count, const std::function<QString(int)>& make)
{
    static std::map<int, QString> cache;
    auto it = cache.find(count);
    if (it == cache.end())
        it = cache.emplace(count, make(count)).first;
    return it->second;
}

// Writes `document` as the notes file at path under keyText, as a save
// writes it (fresh salt and key; version 2 with a passphrase). False when
// it fails.
inline bool writeNotesFileOf(const QString& path, const QString& keyText, const QString& document,
                             const std::optional<QString>& passphrase = std::nullopt)
{
    try {
        const QStringView parts[] = {document};
        writeNotesFile(path, parts, NotesFileKeys(keyText, passphrase).forNewFile());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace kestrova::bench
