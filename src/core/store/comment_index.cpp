/*
 * Keeps a count of entries per comment hash that can be adjusted by one entry without a recount.
 * Entries without a comment are left out throughout.
 */
#include "core/store/comment_index.h"

#include "core/notes/note_comment.h"

namespace kestrova {

CommentIndex commentIndexOf(const NoteEntryList& entries)
{
    CommentIndex index;
    index.reserve(qsizetype(entries.size()));
    for (const NoteEntry& e : entries)
        countComment(index, e, 1);
    return index;
}

CommentIndex commentIndexOf(const std::vector<std::optional<std::size_t>>& hashes)
{
    CommentIndex index;
    index.reserve(qsizetype(hashes.size()));
    for (const std::optional<std::size_t>& hash : hashes) {
        if (hash)
            ++index[*hash];
    }
    return index;
}

void countComment(CommentIndex& index, std::size_t hash, int delta)
{
    auto it = index.find(hash);
    if (it == index.end()) {
        // Taking away an unknown hash does nothing, so no count becomes negative.
        if (delta > 0)
            index.insert(hash, delta);
        return;
    }
    *it += delta;
    // Counts that reach zero are erased, so the presence of a hash alone means that some entry has
    // it.
    if (*it <= 0)
        index.erase(it);
}

void countComment(CommentIndex& index, const NoteEntry& entry, int delta)
{
    if (const std::optional<std::size_t> hash = entryCommentKeyHash(entry))
        countComment(index, *hash, delta);
}

} // namespace kestrova
