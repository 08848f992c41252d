/*
 * Turns the trash and the wording histories of a notes list into one compressed text and back, and
 * ages and merges them. Encoding goes from the structures through compact JSON and zlib to Base64.
 * Decoding takes the same way back: it refuses the whole text when one of these layers is damaged,
 * but skips single trash items it cannot use. The merge tells trash items apart by trashKey().
 * Histories are cut at kHistoryLimit from the end, which drops the oldest because they are held
 * newest first.
 */
#include "core/notes/kept_notes.h"

#include "core/notes/note_tags.h"
#include "core/notes/note_wording.h"
#include "core/notes/notes_document.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>

namespace kestrova {

namespace {

QJsonObject wordingJson(const NoteWording& w)
{
    return {{QStringLiteral("date"), w.date}, {QStringLiteral("title"), w.title}, {QStringLiteral("note"), w.note}};
}

NoteWording wordingFrom(const QJsonObject& o)
{
    return {o.value(QStringLiteral("date")).toString(), o.value(QStringLiteral("title")).toString(),
            o.value(QStringLiteral("note")).toString()};
}

// Identifies one removal: the same note removed at two times gives two keys, while position, tags
// and neighbours do not count. `removed` must be in UTC on each side, since the same moment
// written in local time gives another text. The null characters keep the three parts from running
// into each other.
QString trashKey(const TrashedNote& t)
{
    return t.id + QChar(0) + t.removed.toString(Qt::ISODateWithMs) + QChar(0) + t.html;
}

QSet<QString> trashKeys(const KeptNotes& k)
{
    QSet<QString> keys;
    for (const TrashedNote& t : k.trash)
        keys.insert(trashKey(t));
    return keys;
}

// Adds what `into` lacks. With 6 and 7 wordings of which 2 are shared, 11 come together and the
// last one after sorting is dropped. A date that cannot be read sorts behind the valid ones.
void joinHistory(std::vector<NoteWording>& into, const std::vector<NoteWording>& from)
{
    for (const NoteWording& w : from) {
        if (std::find(into.begin(), into.end(), w) == into.end())
            into.push_back(w);
    }
    // Newest first by date (dd.MM.yyyy), the order of each side kept among equal dates.
    std::stable_sort(into.begin(), into.end(), [](const NoteWording& a, const NoteWording& b) {
        return QDate::fromString(a.date, QStringLiteral("dd.MM.yyyy"))
            > QDate::fromString(b.date, QStringLiteral("dd.MM.yyyy"));
    });
    if (into.size() > std::size_t(kHistoryLimit))
        into.resize(kHistoryLimit);
}

// Whether the length qCompress wrote in front of `packed` is one zlib can
// reach from that many bytes (at most about 1:1032), so that a damaged
// length cannot make qUncompress reserve gigabytes.
bool plausibleLength(const QByteArray& packed)
{
    // The length is stored with its highest byte first. The caller must have made sure of at least
    // four bytes.
    const quint32 length = (quint32(uchar(packed[0])) << 24) | (quint32(uchar(packed[1])) << 16)
        | (quint32(uchar(packed[2])) << 8) | quint32(uchar(packed[3]));
    // The factor lies a little above zlib's limit to leave some slack: 100 bytes may claim up to
    // 110,000.
    return length > 0 && quint64(length) <= quint64(packed.size()) * 1100;
}

// zlib's fastest level: a save writes the kept notes again after each
// change on the UI thread, and the higher levels take three times as long
// there for a text a tenth smaller.
QString compressedText(const QByteArray& json)
{
    return QString::fromLatin1(qCompress(json, 1).toBase64());
}

} // namespace

QString encodeKeptNotes(const KeptNotes& kept)
{
    QJsonArray trash;
    for (const TrashedNote& t : kept.trash) {
        // The time is written as UTC with its milliseconds, so it reads back as the same moment
        // and trashKey() still matches after a save.
        QJsonObject o{{QStringLiteral("html"), t.html},
                      {QStringLiteral("id"), t.id},
                      {QStringLiteral("removed"), t.removed.toUTC().toString(Qt::ISODateWithMs)},
                      {QStringLiteral("position"), t.position}};
        // Empty fields are left out to keep the text short; a missing key reads back as empty, so
        // nothing is lost.
        if (!t.edited.isEmpty())
            o.insert(QStringLiteral("edited"), t.edited);
        if (!t.tags.isEmpty())
            o.insert(QStringLiteral("tags"), QJsonArray::fromStringList(t.tags));
        if (!t.before.isEmpty())
            o.insert(QStringLiteral("before"), t.before);
        if (!t.after.isEmpty())
            o.insert(QStringLiteral("after"), t.after);
        trash.append(o);
    }
    // QJsonObject keeps its keys sorted, so the changing order of the hash does not show in the
    // text.
    QJsonObject history;
    for (auto it = kept.history.cbegin(); it != kept.history.cend(); ++it) {
        QJsonArray list;
        for (const NoteWording& w : it.value())
            list.append(wordingJson(w));
        history.insert(it.key(), list);
    }
    const QJsonObject root{{QStringLiteral("trash"), trash}, {QStringLiteral("history"), history}};
    return compressedText(QJsonDocument(root).toJson(QJsonDocument::Compact));
}

QString keptTextFromPlainForm(QStringView plain)
{
    const auto json = QByteArray::fromBase64Encoding(plain.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!json || json.decoded.isEmpty())
        return {};
    return compressedText(json.decoded);
}

std::optional<KeptNotes> decodeKeptNotes(QStringView text)
{
    const auto packed = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // The size is tested before plausibleLength(), which reads the first four bytes unasked.
    if (!packed || packed.decoded.size() < 4 || !plausibleLength(packed.decoded))
        return std::nullopt;
    const QByteArray json = qUncompress(packed.decoded);
    // qUncompress() reports damaged data by an empty result.
    if (json.isEmpty())
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    KeptNotes kept;
    const QJsonObject root = doc.object();
    // A missing or wrongly typed "trash" reads as an empty array, so the loop simply does not run.
    for (const QJsonValue& v : root.value(QStringLiteral("trash")).toArray()) {
        const QJsonObject o = v.toObject();
        TrashedNote t;
        t.html = o.value(QStringLiteral("html")).toString();
        t.id = o.value(QStringLiteral("id")).toString();
        t.edited = o.value(QStringLiteral("edited")).toString();
        t.removed = QDateTime::fromString(o.value(QStringLiteral("removed")).toString(), Qt::ISODateWithMs);
        t.position = o.value(QStringLiteral("position")).toInt();
        for (const QJsonValue& tag : o.value(QStringLiteral("tags")).toArray())
            t.tags = withTag(t.tags, tag.toString());
        t.before = o.value(QStringLiteral("before")).toString();
        t.after = o.value(QStringLiteral("after")).toString();
        // Without markup there is nothing to put back, and without a valid time the item could not
        // be aged. Only this item is skipped.
        if (t.html.isEmpty() || !t.removed.isValid())
            continue;
        kept.trash.push_back(std::move(t));
    }
    const QJsonObject history = root.value(QStringLiteral("history")).toObject();
    for (auto it = history.constBegin(); it != history.constEnd(); ++it) {
        std::vector<NoteWording> list;
        for (const QJsonValue& w : it.value().toArray())
            list.push_back(wordingFrom(w.toObject()));
        if (list.size() > std::size_t(kHistoryLimit))
            list.resize(kHistoryLimit);
        // An empty list is not stored, since even one would make KeptNotes::empty() false.
        if (!list.empty())
            kept.history.insert(it.key(), std::move(list));
    }
    return kept;
}

void addToHistory(KeptNotes& kept, const QString& id, const NoteWording& wording)
{
    std::vector<NoteWording>& list = kept.history[id];
    // Erased first, so a known wording moves to the front: adding C to A, B, C gives C, A, B.
    // `wording` must not refer into this list, because erasing shifts its elements.
    std::erase(list, wording);
    list.insert(list.begin(), wording);
    if (list.size() > std::size_t(kHistoryLimit))
        list.resize(kHistoryLimit);
}

int expireTrash(KeptNotes& kept, const QDateTime& now, int days)
{
    // The comparison is strict: with 30 days and now at 31 March 12:00, an item removed on 1 March
    // at 12:00 stays and one from 11:59 goes.
    const QDateTime limit = now.toUTC().addDays(-days);
    return int(std::erase_if(kept.trash, [&](const TrashedNote& t) { return t.removed < limit; }));
}

KeptNotes mergeKeptNotes(const KeptNotes& base, const KeptNotes& mine, const KeptNotes& theirs,
                         const QHash<QString, int>& liveIds)
{
    const QSet<QString> inBase = trashKeys(base);
    const QSet<QString> inMine = trashKeys(mine);
    const QSet<QString> inTheirs = trashKeys(theirs);
    KeptNotes m;
    QSet<QString> taken;
    // `other` holds the keys of the side that `t` does not come from. An item in the base that the
    // other side lacks is dropped; one that is new since the base is kept although the other side
    // lacks it.
    auto keep = [&](const TrashedNote& t, const QSet<QString>& other) {
        const QString key = trashKey(t);
        if (taken.contains(key))
            return;
        // Taken out on the other side: it stood in the base and the other lacks it.
        if (inBase.contains(key) && !other.contains(key))
            return;
        // Marked before the test for live notes, so an item both sides hold is handled once on
        // either path.
        taken.insert(key);
        if (liveIds.contains(t.id)) {
            // The note lives on (edited on the other side): its removed
            // wording joins its history.
            NoteEntryList parsed = splitNotesDocument(t.html);
            // Markup that yields no entry adds nothing to the history; the item leaves the trash
            // all the same. The edit date and tags come from the item's own fields and are set
            // before wordingOf() reads the entry.
            if (!parsed.empty()) {
                parsed.front().edited = t.edited;
                parsed.front().tags = t.tags;
                addToHistory(m, t.id, wordingOf(parsed.front()));
            }
            return;
        }
        m.trash.push_back(t);
    };
    for (const TrashedNote& t : mine.trash)
        keep(t, inTheirs);
    for (const TrashedNote& t : theirs.trash)
        keep(t, inMine);
    // Restores newest first across both sides; items with equal times keep mine before theirs.
    std::stable_sort(m.trash.begin(), m.trash.end(),
                     [](const TrashedNote& a, const TrashedNote& b) { return a.removed > b.removed; });
    // The lists may already hold wordings that keep() put in, so both sides are joined to them,
    // not assigned. The base is not consulted here: a wording that only one side still has stays,
    // as far as the limit allows.
    for (auto it = mine.history.cbegin(); it != mine.history.cend(); ++it)
        joinHistory(m.history[it.key()], it.value());
    for (auto it = theirs.history.cbegin(); it != theirs.history.cend(); ++it)
        joinHistory(m.history[it.key()], it.value());
    return m;
}

} // namespace kestrova
