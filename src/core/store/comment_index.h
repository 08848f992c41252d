#pragma once
// How many entries of a list carry each comment, by the hash of the
// comment's key (commentKeyHash): answers "is this note there already?"
// without keeping a copy of every comment. A hit is confirmed against the
// entries themselves.
#include "core/notes/note_entry.h"

#include <QHash>

#include <cstddef>
#include <optional>
#include <vector>

namespace kestrova {

using CommentIndex = QHash<std::size_t, int>;

// The index of every entry of `entries`.
CommentIndex commentIndexOf(const NoteEntryList& entries);
// The index of hashes read beside the entries (nullopt: no comment).
CommentIndex commentIndexOf(const std::vector<std::optional<std::size_t>>& hashes);
// Counts one more (delta 1) or one less (delta -1) entry with the comment
// whose key hashes to `hash`.
void countComment(CommentIndex& index, std::size_t hash, int delta);
// The same for the comment of `entry`, when it has one.
void countComment(CommentIndex& index, const NoteEntry& entry, int delta);

} // namespace kestrova
