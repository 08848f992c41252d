/*
 * Finds the tags of a note, both the stored ones and those marked with "#" in its comment, and
 * compares, edits and counts them. One scanner walks the hashtags of a text for collecting as well
 * as renaming, and tagFromText checks a single word by the same character, length and letter
 * rules. Comparisons go through tagKey, while the lists keep the spelling met first. withTag and
 * withoutTag leave the list they are given unchanged, so a caller must use the result.
 */
#include "core/notes/note_tags.h"

#include "core/notes/search_fold.h"

#include <QHash>

#include <algorithm>

namespace kestrova {

namespace {
bool isTagCharacter(QChar c)
{
    // Combining marks count, so a letter spelled as base plus accent does not end the tag.
    return c.isLetterOrNumber() || c == u'-' || c == u'_' || c.category() == QChar::Mark_NonSpacing;
}

bool startsWord(QStringView text, qsizetype at)
{
    // Keeps out fragments and character references: in "C#", "/#top" and "&#39;" the "#" follows a
    // letter, "/" or "&".
    return at == 0 || !(text[at - 1].isLetterOrNumber() || text[at - 1] == u'#' || text[at - 1] == u'&'
                        || text[at - 1] == u'/');
}
} // namespace

namespace {
// Each hashtag of `text` in order: where its "#" stands and the tag after it.
template<typename Visit>
void forEachHashtag(QStringView text, Visit visit)
{
    for (qsizetype i = text.indexOf(u'#'); i >= 0; i = text.indexOf(u'#', i + 1)) {
        if (!startsWord(text, i))
            continue;
        qsizetype end = i + 1;
        // At 64 characters the loop stops; with a 65th tag character behind them the whole word is
        // dropped, not cut.
        while (end < text.size() && end - i - 1 < kMaxTagLength && isTagCharacter(text[end]))
            ++end;
        // A tag ends at a word's end; one that runs on is no tag.
        if (end < text.size() && isTagCharacter(text[end]))
            continue;
        const QStringView tag = text.sliced(i + 1, end - i - 1);
        // "#2024" has no letter and is passed over, while "#2024a" is visited.
        if (tag.isEmpty() || !std::any_of(tag.begin(), tag.end(), [](QChar c) { return c.isLetter(); }))
            continue;
        visit(i, tag);
    }
}
} // namespace

QStringList hashtagsOf(QStringView text)
{
    QStringList tags;
    QStringList keys;
    forEachHashtag(text, [&](qsizetype, QStringView tag) {
        const QString key = tagKey(tag);
        if (keys.contains(key))
            return;
        keys << key;
        tags << tag.toString();
    });
    return tags;
}

QStringList tagsOf(const NoteEntry& entry)
{
    if (!entry.comment.contains(u'#'))
        return entry.tags;
    if (entry.tags.isEmpty())
        return hashtagsOf(entry.comment);
    QStringList tags = entry.tags;
    for (const QString& tag : hashtagsOf(entry.comment))
        tags = withTag(tags, tag);
    return tags;
}

std::optional<QString> tagFromText(QStringView text)
{
    text = text.trimmed();
    if (text.startsWith(u'#'))
        text = text.sliced(1);
    if (text.isEmpty() || text.size() > kMaxTagLength || !std::all_of(text.begin(), text.end(), isTagCharacter)
        || !std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); }))
        return std::nullopt;
    return text.toString();
}

QStringList tagsOfLine(QStringView line, QStringList* invalid)
{
    QStringList tags;
    qsizetype from = 0;
    // Runs one step past the end so that the last word is closed too: "#a, b" gives "#a" at 2, an
    // empty word at 3 and "b" at 5.
    for (qsizetype i = 0; i <= line.size(); ++i) {
        if (i < line.size() && !line[i].isSpace() && line[i] != u',')
            continue;
        const QStringView word = line.sliced(from, i - from);
        from = i + 1;
        if (word.isEmpty())
            continue;
        if (tagFromText(word))
            tags = withTag(tags, word);
        else if (invalid)
            *invalid << word.toString();
    }
    return tags;
}

bool containsTag(const QStringList& tags, QStringView tag)
{
    const QString key = tagKey(tag);
    return std::any_of(tags.begin(), tags.end(), [&](const QString& t) { return tagKey(t) == key; });
}

QStringList withTag(const QStringList& tags, QStringView tag)
{
    const std::optional<QString> t = tagFromText(tag);
    // A tag with the same key as one already held changes nothing, so the older spelling stays.
    if (!t || containsTag(tags, *t))
        return tags;
    QStringList out = tags;
    out << *t;
    return out;
}

QStringList withoutTag(const QStringList& tags, QStringView tag)
{
    const QString key = tagKey(tag);
    QStringList out;
    for (const QString& t : tags) {
        if (tagKey(t) != key)
            out << t;
    }
    return out;
}

QString withHashtagRenamed(QStringView text, QStringView tag, QStringView newTag)
{
    const QString key = tagKey(tag);
    QString out;
    qsizetype done = 0;
    forEachHashtag(text, [&](qsizetype at, QStringView found) {
        if (tagKey(found) != key)
            return;
        // Copies what stands between the last replacement and this one: in "zu #reise hin", `at`
        // is 3 and `done` becomes 3 + 1 + 5 = 9, so " hin" is left for the end.
        out += text.sliced(done, at - done);
        out += newTag.isEmpty() ? found.toString() : u'#' + newTag.toString();
        done = at + 1 + found.size();
    });
    // A replaced hashtag ends at 2 or later, so 0 means that none matched.
    if (done == 0)
        return text.toString();
    out += text.sliced(done);
    return out;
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
    // A lone "#" or blanks give an empty key, which matches no entry.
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
        // Keys are distinct here, so tags with equal counts still get one fixed order.
        return a.count != b.count ? a.count > b.count : tagKey(a.tag) < tagKey(b.tag);
    });
    return counts;
}

} // namespace kestrova
