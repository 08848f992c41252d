#include "core/notes/note_search.h"

#include "core/notes/note_tags.h"
#include "core/notes/tag_index.h"
#include "core/store/storage_pool.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QHash>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <string_view>
#include <utility>

namespace kestrova {

namespace {
// A tag in a search text and in a query: its key between two marks that no
// typed text holds.
QString tagSearchWord(const QString& key)
{
    return key.isEmpty() ? QString() : u'\x01' + key + u'\x01';
}

// The tag keys of `words` when every word is a tag word; empty otherwise.
QStringList tagKeysOnly(const QStringList& words)
{
    QStringList keys;
    for (const QString& w : words) {
        if (w.size() < 3 || !w.startsWith(u'\x01') || !w.endsWith(u'\x01'))
            return {};
        keys << w.sliced(1, w.size() - 2);
    }
    return keys;
}
} // namespace

QStringList searchWords(const QString& query)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    QStringList words;
    for (const QString& part : query.split(space, Qt::SkipEmptyParts)) {
        QString word = foldForSearch(part);
        if (word.startsWith(QLatin1String("tag:")) && word.size() > 4)
            word = tagSearchWord(tagKey(QStringView(word).sliced(4)));
        if (!word.isEmpty())
            words << word;
    }
    return words;
}

QString searchTextOf(const NoteEntry& entry)
{
    QString text;
    text.reserve(entry.title.size() + entry.address.size() + entry.comment.size() + entry.date.size() + 3);
    text += entry.title;
    text += u'\n';
    text += entry.address;
    text += u'\n';
    text += entry.comment;
    text += u'\n';
    text += entry.date;
    QString folded = foldForSearch(text);
    // A line of the note's tags, each as a whole word of its own kind, so
    // that "tag:reise" finds the tag and not "#reisen".
    for (const QString& tag : tagsOf(entry))
        folded += u'\n' + tagSearchWord(tagKey(tag));
    return folded;
}

bool searchTextMatches(QStringView searchText, const QStringList& words)
{
    // Words may occur in any order and any field, also inside longer words; an empty list matches
    // everything.
    for (const QString& word : words) {
        if (!searchText.contains(word))
            return false;
    }
    return true;
}

bool noteMatches(const NoteEntry& entry, const QStringList& words)
{
    return words.isEmpty() || searchTextMatches(searchTextOf(entry), words);
}

// Returns sorted, disjoint [start, end) ranges in the unfolded text. For "Cafe" plus a combining
// accent and "!", the word "cafe" matches folded 0 to 3; the "!" has origin 5, so the range is (0,
// 5) and includes the accent.
std::vector<std::pair<int, int>> matchRanges(QStringView text, const QStringList& words)
{
    std::vector<std::pair<int, int>> ranges;
    if (words.isEmpty() || text.isEmpty())
        return ranges;
    std::vector<int> origins;
    const QString folded = foldForSearch(text, &origins);
    // The end in `text` of the character that folded character `f` came
    // from, with any characters after it that fold to nothing (marks).
    auto endOf = [&](qsizetype f) {
        qsizetype end = origins[std::size_t(f)] + 1;
        // An origin points at the first half of a surrogate pair; the end must lie behind the
        // second.
        if (QChar::isHighSurrogate(text[end - 1].unicode()) && end < text.size())
            ++end;
        while (end < text.size()) {
            const qsizetype next = f + 1 < qsizetype(origins.size()) ? origins[std::size_t(f + 1)] : text.size();
            if (end >= next)
                break;
            ++end;   // folds to nothing: belongs to the match
        }
        return int(end);
    };
    for (const QString& word : words) {
        // Stepping by one also finds overlapping hits: "aa" in "aaa" gives (0, 2) and (1, 3),
        // merged below to (0, 3).
        for (qsizetype at = folded.indexOf(word); at >= 0; at = folded.indexOf(word, at + 1))
            ranges.emplace_back(origins[std::size_t(at)], endOf(at + word.size() - 1));
    }
    std::sort(ranges.begin(), ranges.end());
    std::vector<std::pair<int, int>> merged;
    for (const auto& r : ranges) {
        if (!merged.empty() && r.first <= merged.back().second)
            merged.back().second = std::max(merged.back().second, r.second);
        else
            merged.push_back(r);
    }
    return merged;
}

// ---------------------------------------------------------------------------
// NoteSearch
//
// The search texts are held in UTF-8: the search form of most texts is
// ASCII (diacritics are gone), so this halves them, and a word in UTF-8
// found in a text in UTF-8 is found at whole characters, as in the text.

namespace {

using Texts = std::deque<QByteArray>;
using Words = std::vector<QByteArray>;

QByteArray heldSearchTextOf(const NoteEntry& entry)
{
    // toUtf8() reserves room for three bytes a character.
    QByteArray text = searchTextOf(entry).toUtf8();
    text.squeeze();
    return text;
}

Words heldWords(const QStringList& words)
{
    Words held;
    held.reserve(std::size_t(words.size()));
    for (const QString& w : words)
        held.push_back(w.toUtf8());
    return held;
}

bool heldTextMatches(const QByteArray& text, const Words& words)
{
    const std::string_view in(text.constData(), std::size_t(text.size()));
    for (const QByteArray& word : words) {
        if (in.find(std::string_view(word.constData(), std::size_t(word.size()))) == std::string_view::npos)
            return false;
    }
    return true;
}

struct Answer {
    std::uint64_t generation = 0;
    std::shared_ptr<const Texts> texts;   // when the job built them
    std::vector<char> flags;
    int count = 0;
};

std::shared_ptr<Texts> buildTexts(const NoteEntryList& entries)
{
    auto texts = std::make_shared<Texts>();
    for (const NoteEntry& e : entries)
        texts->push_back(heldSearchTextOf(e));
    return texts;
}

// What the search text of an entry is made of, for building the texts on a
// worker: shares the entry's strings, and leaves out its markup and what is
// kept beside it.
struct SearchedParts {
    QString title, address, comment, date;
    QStringList tags;
};

std::vector<SearchedParts> searchedPartsOf(const NoteEntryList& entries)
{
    std::vector<SearchedParts> parts;
    parts.reserve(entries.size());
    for (const NoteEntry& e : entries)
        parts.push_back({e.title, e.address, e.comment, e.date, e.tags});
    return parts;
}

std::shared_ptr<Texts> buildTexts(const std::vector<SearchedParts>& parts)
{
    auto texts = std::make_shared<Texts>();
    NoteEntry entry;
    for (const SearchedParts& p : parts) {
        entry.title = p.title;
        entry.address = p.address;
        entry.comment = p.comment;
        entry.date = p.date;
        entry.tags = p.tags;
        texts->push_back(heldSearchTextOf(entry));
    }
    return texts;
}

void answer(const Texts& texts, const QStringList& query, std::vector<char>& flags, int& count)
{
    const Words words = heldWords(query);
    flags.assign(texts.size(), 0);
    count = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (heldTextMatches(texts[i], words)) {
            flags[i] = 1;
            ++count;
        }
    }
}

} // namespace

struct NoteSearch::Job {
    QFuture<Answer> future;
    QFutureWatcher<Answer> watcher;
    bool taken = false;   // its answer was taken from the future
};

NoteSearch::NoteSearch(NoteEntrySource* source, QObject* parent)
    : QObject(parent)
    , source_(source)
    , texts_(std::make_shared<Texts>())
{
    connect(source_, &NoteEntrySource::entriesInserted, this, &NoteSearch::onInserted);
    connect(source_, &NoteEntrySource::entriesRemoved, this, &NoteSearch::onRemoved);
    connect(source_, &NoteEntrySource::entriesReset, this, &NoteSearch::onReset);
    onReset();
}

NoteSearch::~NoteSearch()
{
    // A future whose answer was taken is no longer valid and has ended.
    for (const std::shared_ptr<Job>& j : running_) {
        if (!j->taken)
            j->future.waitForFinished();
    }
    if (job_ && !job_->taken)
        job_->future.waitForFinished();
}

NoteSearch::Texts& NoteSearch::mutableTexts()
{
    if (texts_.use_count() > 1)
        texts_ = std::make_shared<Texts>(*texts_);
    return *texts_;
}

void NoteSearch::setQuery(const QString& query)
{
    query_ = query;
    const QStringList words = searchWords(query);
    // Queries that differ only in case or spacing give the same words and need no new run.
    if (words == words_ && !pending_)
        return;
    words_ = words;
    run();
    if (!pending_)
        Q_EMIT resultsChanged();
}

bool NoteSearch::matches(int row) const
{
    if (!isActive())
        return true;
    // While an answer is pending flags_ is empty, so the bounds test makes each row a non-match.
    return row >= 0 && std::size_t(row) < flags_.size() && flags_[std::size_t(row)] != 0;
}

int NoteSearch::matchCount() const
{
    return isActive() ? count_ : int(source_->entries().size());
}

void NoteSearch::onInserted(int first, int count)
{
    const NoteEntryList& entries = source_->entries();
    if (!textsReady_ || count > kInlineLimit) {
        onReset();
        return;
    }
    Texts& texts = mutableTexts();
    std::vector<QByteArray> fresh;
    fresh.reserve(std::size_t(count));
    for (int i = first; i < first + count; ++i)
        fresh.push_back(heldSearchTextOf(entries[std::size_t(i)]));
    if (isActive() && !pending_) {
        const Words words = heldWords(words_);
        std::vector<char> flags;
        for (const QByteArray& t : fresh) {
            const bool hit = heldTextMatches(t, words);
            flags.push_back(hit ? 1 : 0);
            count_ += hit ? 1 : 0;
        }
        flags_.insert(flags_.begin() + first, flags.begin(), flags.end());
    }
    texts.insert(texts.begin() + first, std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
    if (pending_)
        run();   // the answer on its way counts rows that moved
}

void NoteSearch::onRemoved(int first, int count)
{
    if (!textsReady_) {
        onReset();
        return;
    }
    Texts& texts = mutableTexts();
    texts.erase(texts.begin() + first, texts.begin() + first + count);
    if (isActive() && !pending_) {
        for (int i = first; i < first + count; ++i)
            count_ -= flags_[std::size_t(i)];
        flags_.erase(flags_.begin() + first, flags_.begin() + first + count);
    }
    if (pending_)
        run();
}

void NoteSearch::onReset()
{
    const NoteEntryList& entries = source_->entries();
    if (entries.size() <= std::size_t(kInlineLimit)) {
        texts_ = buildTexts(entries);
        textsReady_ = true;
    } else {
        // Dropping the texts makes run() have a worker build them from a copy of the entries.
        texts_.reset();
        textsReady_ = false;
    }
    run();
    Q_EMIT resultsChanged();
}

void NoteSearch::setTagIndex(const TagIndex* index)
{
    tagIndex_ = index;
    run();
    Q_EMIT resultsChanged();
}

void NoteSearch::run()
{
    ++generation_;
    if (!isActive() && textsReady_) {
        pending_ = false;
        flags_.clear();
        count_ = 0;
        return;
    }
    if (tagIndex_ && isActive()) {
        if (const QStringList keys = tagKeysOnly(words_); !keys.isEmpty()) {
            pending_ = false;
            tagIndex_->rowsWith(keys, flags_, count_);
            return;
        }
    }
    if (textsReady_ && texts_->size() <= std::size_t(kInlineLimit)) {
        pending_ = false;
        answer(*texts_, words_, flags_, count_);
        return;
    }
    // On a worker: build the texts if needed, then answer.
    pending_ = isActive();
    if (pending_) {
        flags_.clear();
        count_ = 0;
    }
    const std::uint64_t generation = generation_;
    const QStringList words = words_;
    std::shared_ptr<const Texts> texts = textsReady_ ? texts_ : nullptr;
    std::shared_ptr<const std::vector<SearchedParts>> entries;
    if (!texts)
        entries = std::make_shared<const std::vector<SearchedParts>>(searchedPartsOf(source_->entries()));
    auto job = std::make_shared<Job>();
    job->future = QtConcurrent::run(storagePool(), [generation, words, texts, entries]() {
        Answer a;
        a.generation = generation;
        if (!texts)
            a.texts = buildTexts(*entries);
        if (!words.isEmpty())
            answer(texts ? *texts : *a.texts, words, a.flags, a.count);
        return a;
    });
    connect(&job->watcher, &QFutureWatcher<Answer>::finished, this, [this, weak = std::weak_ptr<Job>(job)]() {
        if (const std::shared_ptr<Job> done = weak.lock())
            take(*done);
    });
    job->watcher.setFuture(job->future);
    // An older job runs to its end; its answer is dropped (older generation).
    std::erase_if(running_, [](const std::shared_ptr<Job>& j) { return j->taken || j->future.isFinished(); });
    if (job_)
        running_.push_back(std::move(job_));
    job_ = std::move(job);
}

// The answer leaves the future, so that the search texts it carries are
// held by this search alone (a change then edits them in place).
void NoteSearch::take(Job& job)
{
    if (std::exchange(job.taken, true))
        return;
    Answer a = job.future.takeResult();
    apply(a.generation, std::move(a.texts), std::move(a.flags), a.count);
}

void NoteSearch::apply(std::uint64_t generation, std::shared_ptr<const Texts> texts,
                       std::vector<char> flags, int count)
{
    if (generation != generation_)
        return;
    if (!textsReady_) {
        texts_ = std::const_pointer_cast<Texts>(texts);
        textsReady_ = true;
    }
    const bool wasPending = pending_;
    pending_ = false;
    if (isActive()) {
        flags_ = std::move(flags);
        count_ = count;
    }
    if (wasPending)
        Q_EMIT resultsChanged();
}

void NoteSearch::waitForResults()
{
    if (!job_ || job_->taken)
        return;
    job_->future.waitForFinished();
    take(*job_);
}

} // namespace kestrova
