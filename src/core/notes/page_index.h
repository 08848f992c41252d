#pragma once
// The entries of each page, looked up by address: an index over an entry
// source (the notes store's list) that follows its inserts, removals and
// resets (loads, reloads, merges of what other writers saved), so that a
// page start asks a hash and not the whole list.
//
// Pages are compared by pageKey (page_address.h). entries() answers newest
// first: by the date and time in the entry id, entries of the same second in
// list order; entries whose id holds no date come last.
//
// The index must see a change of the source before item models over the same
// source do (connect it first), so that keyAt() answers for the list as it is
// when the models tell their views.
//
// The index keeps each entry's page key and each page's count; a page's
// entries are read from the list by their keys. A long list (a load, reload
// or merge) is indexed on the worker pool, from a copy of its addresses.
// Meanwhile every question, and every further change, first waits for that
// build to end; changed() follows once the build is in.
#include "core/notes/note_entry.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QHash>
#include <QObject>
#include <QString>

#include <deque>
#include <memory>
#include <vector>

namespace kestrova {

class PageIndex : public QObject {
    Q_OBJECT
public:
    explicit PageIndex(NoteEntrySource* source, QObject* parent = nullptr);
    ~PageIndex() override;

    // Lists this long or longer are indexed on the worker pool.
    static constexpr std::size_t kWorkerLimit = 4000;
    // Whether a build on the worker pool is under way.
    bool isBuilding() const { return building_.isValid() && !built_; }

    NoteEntrySource* source() const { return source_; }
    // How many entries the page `key` (a pageKey) has.
    int count(const QString& key) const;
    // Its entries, newest first.
    NoteEntryList entries(const QString& key) const;
    // The page key of the entry at `position` of the source's list; empty
    // when there is none.
    QString keyAt(int position) const;

Q_SIGNALS:
    // The index has followed a change of the source.
    void changed();

private:
    struct Built {
        std::deque<QString> keys;     // per position of the source's list
        QHash<QString, int> counts;   // entries per page
    };
    static Built build(const std::vector<QString>& addresses);
    void rebuild();
    void inserted(int first, int count);
    void removed(int first, int count);
    // Takes the build of the worker pool in (waiting for it if need be).
    void settle() const;

    NoteEntrySource* source_;
    mutable Built index_;
    mutable QFuture<Built> building_;
    mutable bool built_ = true;   // building_ is taken in (or there is none)
    QFutureWatcher<Built> watcher_;
};

// The moment an entry id names ("dd.MM.yyyy.hh.mm.ss.n") as yyyyMMddhhmmss;
// 0 when the id does not start with a date and time.
qint64 entryMoment(const QString& id);

// Whether `a` is listed before `b` on a page: the newer moment first.
inline bool newerEntry(const NoteEntry& a, const NoteEntry& b)
{
    return entryMoment(a.id) > entryMoment(b.id);
}

} // namespace kestrova
