#pragma once
// Changes of tags through a notes store, the same for the app and the CLI.
// A change of tags is an edit: the note keeps its identity, and the change
// travels through merges and sync as edits do. Stored tags change in place
// (NotesStore::replaceEntryAt); a tag that the remark marks as a hashtag
// changes in the remark's wording (NotesStore::editEntryAt, so the wording
// before joins the history).
#include "core/store/notes_store.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace kestrova {

// Gives the entry at `index` the tags `add` it does not carry yet and takes
// the tags `remove` from it: from its stored tags, and from its remark,
// where the word stays without its "#". Tags that are no tag (tagFromText)
// are left out. Returns whether the entry changed.
bool changeTagsAt(NotesStore& store, int index, const QStringList& add, const QStringList& remove,
                  const QDateTime& now);

// Makes `tags` (valid tags only) the stored tags of the entry at `index`,
// leaving its remark alone. Returns whether they changed.
bool setStoredTagsAt(NotesStore& store, int index, const QStringList& tags);

// Renames `tag` to `newTag` on every note that carries it (stored and in
// remarks). Returns how many notes changed; 0 also when `newTag` is no tag.
int renameTag(NotesStore& store, QStringView tag, QStringView newTag, const QDateTime& now);

// Takes `tag` from every note that carries it. Returns how many notes changed.
int removeTag(NotesStore& store, QStringView tag, const QDateTime& now);

} // namespace kestrova
