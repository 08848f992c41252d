#include "core/notes/note_tags.h"

#include "core/notes/search_fold.h"

#include <QHash>

#include <algorithm>

namespace kestrova {

namespace {
bool isTagCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == u'-' || c == u'_' || c.category() == QChar::Mark_NonSpacing;
}

bool startsWord(QStringView text, qsizetype at)
{
    return at == 0 || !(text[at - 1].isLetterOrNumber() || text[at - 1] == u'#' || text[at - 1] == u'&'
                        || text[at - 1] == u'/');
}
} // namespace

QStringList hashtagsOf(QStringView text)
{
    QStringList tags;
    QStringList keys;
    for (qsizetype i = text.indexOf(u'#'); i >= 0; i = text.indexOf(u'#', i + 1)) {
        if (!startsWord(text, i))
            continue;
        qsizetype end = i + 1;
        while (end < text.size() && end - i - 1 < kMaxTagLength && isTagCharacter(text[end]))
            ++end;
        // A tag ends at a word's end; one that runs on is no tag.
        if (end < text.size() && isTagCharacter(text[end]))
            continue;
        const QStringView tag = text.sliced(i + 1, end - i - 1);
        if (tag.isEmpty() || !std::any_of(tag.begin(), tag.end(), [](QChar c) { return c.isLetter(); }))
            continue;
        const QString key = tagKey(tag);
        if (keys.contains(key))
            continue;
        keys << key;
        tags << tag.toString();
    }
    return tags;
}

QStringList tagsOf(const NoteEntry& entry)
{
    if (!entry.comment.contains(u'#'))
        return {};
    return hashtagsOf(entry.comment);
}

QString tagKey(QStringView tag)
{
    if (tag.startsWith(u'#'))
        tag = tag.sliced(1);
    return foldForSearch(tag.trimmed());
}

bool hasTag(const NoteEntry& entry, QStringView tag)
{
    const QString key = tagKey(tag);
    if (key.isEmpty())
        return false;
    const QStringList tags = tagsOf(entry);
    return std::any_of(tags.begin(), tags.end(), [&](const QString& t) { return tagKey(t) == key; });
}

std::vector<TagCount> tagCountsOf(const NoteEntryList& entries)
{
    QHash<QString, int> at; // key -> index in counts
    std::vector<TagCount> counts;
    for (const NoteEntry& entry : entries) {
        for (const QString& tag : tagsOf(entry)) {
            const QString key = tagKey(tag);
            const auto it = at.constFind(key);
            if (it == at.constEnd()) {
                at.insert(key, int(counts.size()));
                counts.push_back({tag, 1});
            } else {
                ++counts[*it].count;
            }
        }
    }
    std::stable_sort(counts.begin(), counts.end(), [](const TagCount& a, const TagCount& b) {
        return a.count != b.count ? a.count > b.count : tagKey(a.tag) < tagKey(b.tag);
    });
    return counts;
}

} // namespace kestrova
