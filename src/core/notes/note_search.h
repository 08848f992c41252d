#pragma once
// Finding notes: the matching rule, its index over an entry source, and the
// places of the matches in a text (for highlighting).
//
// The rule: an entry matches a query when every word of the query (words are
// separated by white space) occurs in its title, address, comment or date,
// each word in any of them. Case and diacritics are ignored: texts and words
// are compared in their search form (foldForSearch), so "koln" finds "Köln"
// and "GRÜSSE" finds "Grüße". A word "tag:NAME" matches the entries that
// carry the tag NAME (note_tags.h), whole and in any case. A query without
// words matches every entry.
#include "core/notes/note_entry.h"
#include "core/notes/search_fold.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <deque>
#include <memory>
#include <utility>
#include <vector>

namespace kestrova {


// The words of a query in their search form; empty when it has none.
QStringList searchWords(const QString& query);

// The text an entry is searched in, in search form: title, address, comment
// and date, one line each.
QString searchTextOf(const NoteEntry& entry);

// Whether `entry` matches the words (as searchWords gives them).
bool noteMatches(const NoteEntry& entry, const QStringList& words);
// The same for an entry's search text (searchTextOf).
bool searchTextMatches(QStringView searchText, const QStringList& words);

// Where the words occur in `text` (in any case and with any diacritics):
// sorted, non-overlapping [start, end) ranges of `text`.
std::vector<std::pair<int, int>> matchRanges(QStringView text, const QStringList& words);

// The live search over an entry source: keeps the search text of every entry
// (built when entries arrive, updated on each insertion, removal and reset)
// and answers the current query as one flag per entry.
//
// Order contract: construct the search before any item model over the same
// source, so that it has seen a change before the model reports it; then
// matches(row) is already right for inserted rows.
//
// A query is answered at once when the list is small; on a long list it runs
// on a worker thread and its answer arrives later with resultsChanged(). A
// newer query, or a change of the list, supersedes an answer still on its way.
class TagIndex;

class NoteSearch : public QObject {
    Q_OBJECT
public:
    explicit NoteSearch(NoteEntrySource* source, QObject* parent = nullptr);
    ~NoteSearch() override;

    // Entries up to this count are indexed and searched on the caller's thread.
    static constexpr int kInlineLimit = 20000;

    // Answers a query of tag words only ("tag:reise") from `index`, at once
    // (null: from the search texts, as any query). The index must be made
    // before this search on the same source, so that it sees each change
    // first.
    void setTagIndex(const TagIndex* index);

    void setQuery(const QString& query);
    QString query() const { return query_; }
    // Whether the query has words (otherwise every entry matches).
    bool isActive() const { return !words_.isEmpty(); }
    const QStringList& words() const { return words_; }

    // Whether the entry at `row` of the source matches the current query.
    // While an answer is on its way, false for an active query.
    bool matches(int row) const;
    // Rows that match; the source's size when no query is active.
    int matchCount() const;
    // Whether an answer for the current query is still on its way.
    bool isPending() const { return pending_; }

    // Blocks until a pending answer has been applied (tests, benchmarks).
    void waitForResults();

Q_SIGNALS:
    // The flags of every row changed (a new query answered, at once or
    // later, or a reset).
    // Changes from insertions and removals are not reported here: the
    // source's own signals tell about them.
    void resultsChanged();

private:
    struct Job;
    void onInserted(int first, int count);
    void onRemoved(int first, int count);
    void onReset();
    void run();
    // Search texts by row, in UTF-8; a deque, as new entries come in front.
    using Texts = std::deque<QByteArray>;
    void take(Job& job);
    void apply(std::uint64_t generation, std::shared_ptr<const Texts> texts,
               std::vector<char> flags, int count);
    Texts& mutableTexts();

    NoteEntrySource* source_;
    const TagIndex* tagIndex_ = nullptr;
    QString query_;
    QStringList words_;
    std::shared_ptr<Texts> texts_;   // search text per row; shared with a running job
    bool textsReady_ = true;                        // false while a worker builds them
    std::vector<char> flags_;                       // per row, for an active query
    int count_ = 0;
    bool pending_ = false;
    std::uint64_t generation_ = 0;
    std::shared_ptr<Job> job_;                      // the newest worker job
    std::vector<std::shared_ptr<Job>> running_;     // older ones, until they end
};

} // namespace kestrova
