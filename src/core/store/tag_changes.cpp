/*
 * Adds, removes and renames tags in the two places a note can carry them: its stored list and the
 * hashtags in its remark. Each change handles the remark first through renameInRemark, then reads
 * the entry again and writes the stored list through setStoredTagsAt. Removing a tag everywhere is
 * changeTagsAt run on each note that has it. The results of both places are combined, so a note
 * changed in either counts once.
 */
#include "core/store/tag_changes.h"

#include "core/notes/note_tags.h"
#include "core/notes/note_wording.h"

namespace kestrova {

namespace {

// The remark of the entry at `index` with the hashtag `tag` renamed (or its
// "#" dropped for an empty `newTag`), as an edit; false when the remark
// does not mark it.
bool renameInRemark(NotesStore& store, int index, QStringView tag, QStringView newTag, const QDateTime& now)
{
    const NoteEntry& entry = store.entries()[std::size_t(index)];
    if (!containsTag(hashtagsOf(entry.comment), tag))
        return false;
    const QString note = withHashtagRenamed(wordingOf(entry).note, tag, newTag);
    return store.editEntryAt(index, now, std::nullopt, note);
}

// `tags` with `tag` replaced at its place by `newTag` (dropped when the
// list holds `newTag` already).
QStringList renamedIn(const QStringList& tags, QStringView tag, const QString& newTag)
{
    // Tags are compared by tagKey, not by spelling. Renaming a to b turns [a, c] into [b, c], but
    // [a, b] into [b]. When old and new share a key, the new spelling still replaces the old one.
    const QString key = tagKey(tag);
    QStringList out;
    for (const QString& t : tags) {
        if (tagKey(t) != key)
            out << t;
        else if (!containsTag(tags, newTag) || tagKey(newTag) == key)
            out << newTag;
    }
    return out;
}

} // namespace

bool setStoredTagsAt(NotesStore& store, int index, const QStringList& tags)
{
    if (index < 0 || index >= int(store.entries().size()))
        return false;
    QStringList valid;
    for (const QString& t : tags)
        valid = withTag(valid, t);
    NoteEntry entry = store.entries()[std::size_t(index)];
    // The comparison includes order: the same tags in another order count as a change.
    if (entry.tags == valid)
        return false;
    entry.tags = valid;
    return store.replaceEntryAt(index, entry);
}

bool changeTagsAt(NotesStore& store, int index, const QStringList& add, const QStringList& remove,
                  const QDateTime& now)
{
    if (index < 0 || index >= int(store.entries().size()))
        return false;
    bool changed = false;
    for (const QString& t : remove)
        changed |= renameInRemark(store, index, t, {}, now);
    // Fetched only after the remark edits, so that the hashtags read below are those still in the
    // remark.
    const NoteEntry& entry = store.entries()[std::size_t(index)];
    QStringList tags = entry.tags;
    for (const QString& t : remove)
        tags = withoutTag(tags, t);
    const QStringList remarkTags = hashtagsOf(entry.comment);
    for (const QString& t : add) {
        // A tag the remark already marks is not stored a second time, and one named in both lists
        // stays removed: adding a and b while removing b adds only a.
        if (!containsTag(remarkTags, t) && !containsTag(remove, t))
            tags = withTag(tags, t);
    }
    // The stored tags must be set on the left of ||; the other way round, a changed remark would
    // skip them.
    return setStoredTagsAt(store, index, tags) || changed;
}

int renameTag(NotesStore& store, QStringView tag, QStringView newTag, const QDateTime& now)
{
    const std::optional<QString> to = tagFromText(newTag);
    if (!to || tagKey(tag).isEmpty())
        return 0;
    int changed = 0;
    for (int i = 0; i < int(store.entries().size()); ++i) {
        if (!hasTag(store.entries()[std::size_t(i)], tag))
            continue;
        bool did = renameInRemark(store, i, tag, *to, now);
        // Read again after the remark's edit, and copied because setStoredTagsAt replaces the
        // entry.
        const QStringList tags = store.entries()[std::size_t(i)].tags;
        if (containsTag(tags, tag))
            did |= setStoredTagsAt(store, i, renamedIn(tags, tag, *to));
        changed += did ? 1 : 0;
    }
    return changed;
}

int removeTag(NotesStore& store, QStringView tag, const QDateTime& now)
{
    if (tagKey(tag).isEmpty())
        return 0;
    int changed = 0;
    for (int i = 0; i < int(store.entries().size()); ++i) {
        if (hasTag(store.entries()[std::size_t(i)], tag) && changeTagsAt(store, i, {}, {tag.toString()}, now))
            ++changed;
    }
    return changed;
}

} // namespace kestrova
