#pragma once
// The tags of a changing list of notes, indexed: which rows carry which tag,
// and how many notes carry each. It follows its entry source's changes one
// row at a time, so the count of a tag and the rows that carry it are at
// hand without reading the notes again: narrowing 100,000 notes to a tag is
// a pass over small numbers.
//
// A long list that comes at once (a load) is read in slices of a few
// milliseconds between the events, so taking it in never stalls the thread;
// countsChanged() follows its last slice. A question or a change before
// then reads the rest at once.
//
// Made before a NoteSearch on the same source, it sees each change before
// the search does (Qt calls slots in the order they were connected), so the
// search can take its answers for tag words from it.
#include "core/notes/note_entry.h"
#include "core/notes/note_tags.h"

#include <QHash>
#include <QObject>
#include <QTimer>
#include <QString>
#include <QStringList>

#include <deque>
#include <vector>

namespace kestrova {

class TagIndex : public QObject {
    Q_OBJECT
public:
    explicit TagIndex(NoteEntrySource* source, QObject* parent = nullptr);

    // Lists this long or shorter are read at once.
    static constexpr std::size_t kInlineRows = 4000;

    // Every tag with the number of notes that carry it, most used first,
    // then by key; spelled as the first note that brought it (after a reset,
    // the first in the list) spells it.
    std::vector<TagCount> counts() const;
    // How many notes carry `tag` (with or without "#").
    int count(QStringView tag) const;
    // Per row of the source, whether it carries every tag of `keys` (tag
    // keys, tagKey; every row for none); `matched` gets how many rows do.
    void rowsWith(const QStringList& keys, std::vector<char>& flags, int& matched) const;

Q_SIGNALS:
    // The counts changed (a note gained or lost a tag, came or went).
    void countsChanged();

private:
    struct Tag {
        QString key;
        QString spelling;
        int count = 0;
    };
    std::vector<int> idsOf(const NoteEntry& entry) const;
    void onInserted(int first, int count);
    void onRemoved(int first, int count);
    void onReset();
    // Reads the next rows of the source not read yet, for `ms` at most
    // (all of them for a negative `ms`); true when none is left.
    bool readRows(int ms) const;
    void readSlice();

    NoteEntrySource* source_;
    // Read up to rows_.size(), the rows of the source in front; the rest
    // is read before any question is answered.
    mutable QHash<QString, int> ids_;           // tag key -> index in tags_
    mutable std::vector<Tag> tags_;
    mutable std::deque<std::vector<int>> rows_; // the tag ids of each row
    QTimer slices_;
};

} // namespace kestrova
