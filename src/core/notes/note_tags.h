#pragma once
// Tags of a note: the tags given to it (NoteEntry::tags: the edit, the note
// field's tag line, the CLI's --tag) and the words its remark marks with "#"
// ("#reise"). A tag is compared in its search form, so "#Reise" and
// "#reise" are one tag; the spelling kept is the first one met.
#include "core/notes/note_entry.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace kestrova {

// The tags a text marks: every "#" at the start of a word followed by
// letters, digits, "-" or "_" (at most kMaxTagLength of them), in order of
// first appearance, each once. "#1" or a "#" inside a word (an address's
// fragment, "C#") is no tag.
QStringList hashtagsOf(QStringView text);

// The tags of an entry: its stored tags, then its comment's hashtags that
// are not among them.
QStringList tagsOf(const NoteEntry& entry);

// `text` as a tag, without a leading "#" and blanks around it; nullopt when
// it is none (the characters and length of a hashtag, at least one letter),
// so that every tag can also be written as a hashtag.
std::optional<QString> tagFromText(QStringView text);

// The tags a tag line names: words split at blanks and commas, each with or
// without "#", each once. Words that are no tag go to `invalid`.
QStringList tagsOfLine(QStringView line, QStringList* invalid = nullptr);

// `tags` with `tag` at its end (unless it holds it already or it is no
// tag), and without it.
QStringList withTag(const QStringList& tags, QStringView tag);
QStringList withoutTag(const QStringList& tags, QStringView tag);
bool containsTag(const QStringList& tags, QStringView tag);

// `text` with each hashtag that is `tag` written as `newTag` ("#reise" to
// "#urlaub"); for an empty `newTag` the word stays without its "#".
QString withHashtagRenamed(QStringView text, QStringView tag, QStringView newTag);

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
