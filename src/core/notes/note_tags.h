#pragma once
// Tags of a note: the words a remark marks with "#" ("#reise"). A tag is
// compared in its search form, so "#Reise" and "#reise" are one tag; the
// spelling kept is the first one met.
#include "core/notes/note_entry.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace kestrova {

// The tags a text marks: every "#" at the start of a word followed by
// letters, digits, "-" or "_" (at most kMaxTagLength of them), in order of
// first appearance, each once. "#1" or a "#" inside a word (an address's
// fragment, "C#") is no tag.
QStringList hashtagsOf(QStringView text);

// The tags of an entry (its comment's hashtags).
QStringList tagsOf(const NoteEntry& entry);

// The key two tags are compared by: the tag without "#" in search form.
QString tagKey(QStringView tag);

// Whether the entry carries `tag` (given with or without "#").
bool hasTag(const NoteEntry& entry, QStringView tag);

inline constexpr qsizetype kMaxTagLength = 64;

struct TagCount {
    QString tag;   // as first spelled, without "#"
    int count = 0; // notes that carry it
};

// Every tag of the entries with the number of notes that carry it, most
// used first, then by key.
std::vector<TagCount> tagCountsOf(const NoteEntryList& entries);

} // namespace kestrova
