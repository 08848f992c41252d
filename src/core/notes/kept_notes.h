#pragma once
// What a notes list keeps besides its live notes: the trash (removed notes,
// kept for some days) and the earlier wordings of each note (its history).
// Both travel inside the document (notes_document_data.h), out of the
// entries' sight, and are merged across writers as the entries are.
#include "core/notes/note_entry.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <optional>
#include <vector>

namespace kestrova {

// At most this many earlier wordings are kept per note, the newest.
inline constexpr int kHistoryLimit = 10;

struct TrashedNote {
    QString html;      // the entry's outer HTML as it stood
    QString id;
    QString edited;    // its edit date, as the entry kept it
    QDateTime removed; // when it went to the trash (UTC)
    int position = 0;  // where it stood in the list
    QStringList tags;  // its stored tags
    // The ids of the notes in front of it and after it as it went (empty at
    // an end of the list, and in items of earlier versions): it goes back
    // beside them while they live, else to its position.
    QString before;
    QString after;
    bool operator==(const TrashedNote&) const = default;
};

struct KeptNotes {
    std::vector<TrashedNote> trash;                       // newest removal first
    QHash<QString, std::vector<NoteWording>> history;     // by note id, newest first
    bool empty() const { return trash.empty() && history.isEmpty(); }
    bool operator==(const KeptNotes&) const = default;
};

// The kept notes as one text, and back; nullopt for a text that is not such
// a text. The text is Base64 of their compact JSON compressed with zlib
// (qCompress: its length in four bytes, then the zlib stream): a trash of
// thousands of notes is mostly markup, which shrinks to a fraction, so a
// file with a large trash costs little more to decrypt and read.
QString encodeKeptNotes(const KeptNotes& kept);
std::optional<KeptNotes> decodeKeptNotes(QStringView text);

// The text above for kept notes held in the earlier, plain form (Base64 of
// the JSON itself); the empty text when `plain` is no Base64. The JSON is
// not read, only compressed.
QString keptTextFromPlainForm(QStringView plain);

// Puts `wording` first in the history of note `id`, keeping kHistoryLimit.
// A wording the history holds already is not added twice.
void addToHistory(KeptNotes& kept, const QString& id, const NoteWording& wording);

// Drops the trash items removed more than `days` days before `now`.
// Returns how many went.
int expireTrash(KeptNotes& kept, const QDateTime& now, int days);

// The three-way merge of what two writers kept since `base`: a trash item
// stays unless one side took it out (restored, deleted, expired), items
// either side put in stay; histories are joined. Trash items of notes that
// are live in `liveIds` go (a note edited on one side and removed on the
// other stays live, and its removed wording goes to its history).
KeptNotes mergeKeptNotes(const KeptNotes& base, const KeptNotes& mine, const KeptNotes& theirs,
                         const QHash<QString, int>& liveIds);

} // namespace kestrova
