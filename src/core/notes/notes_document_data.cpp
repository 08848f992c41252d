#include "core/notes/notes_document_data.h"

#include "core/notes/kept_notes.h"
#include "core/notes/note_tags.h"
#include "core/notes/notes_document.h"
#include "core/notes/own_form_reader.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace kestrova {

namespace {

const QString kDataStart = QStringLiteral("\n<div hidden data-kestrova=\"");
const QString kDataEnd = QStringLiteral("</div>");
const QString kNotesName = QStringLiteral("notes");
const QString kKeptName = QStringLiteral("keptz");     // kept_notes.h, compressed
const QString kKeptPlainName = QStringLiteral("kept"); // the same in its plain form

bool isBase64Char(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '+' || u == '/'
        || u == '=';
}

// Where the run of Base64 characters that ends at `end` starts.
qsizetype base64RunStart(QStringView text, qsizetype end)
{
    qsizetype i = end;
    while (i > 0 && isBase64Char(text[i - 1]))
        --i;
    return i;
}

// The last data div of `document`: its name and text, and where it starts;
// nullopt when the document does not end with one. Read backwards from its
// end, so that each character of a long data text is looked at once.
struct DataDiv {
    QString name;
    QStringView text;
    qsizetype at = 0;
};
std::optional<DataDiv> lastDataDiv(QStringView document)
{
    if (!document.endsWith(kDataEnd))
        return std::nullopt;
    const qsizetype textEnd = document.size() - kDataEnd.size();
    const qsizetype textFrom = base64RunStart(document, textEnd);
    const QLatin1String close("\">");
    if (textFrom < close.size() || document.sliced(textFrom - close.size(), close.size()) != close)
        return std::nullopt;
    const qsizetype nameEnd = textFrom - close.size();
    const qsizetype nameFrom = base64RunStart(document, nameEnd);
    if (nameFrom == nameEnd || nameFrom < kDataStart.size()
        || document.sliced(nameFrom - kDataStart.size(), kDataStart.size()) != kDataStart)
        return std::nullopt;
    DataDiv d;
    d.name = document.sliced(nameFrom, nameEnd - nameFrom).toString();
    d.text = document.sliced(textFrom, textEnd - textFrom);
    d.at = nameFrom - kDataStart.size();
    return d;
}

QString dataDiv(const QString& name, QStringView text)
{
    return kDataStart + name + QStringLiteral("\">") + text.toString() + kDataEnd;
}

QJsonObject wordingObject(const NoteWording& w)
{
    return {{QStringLiteral("date"), w.date}, {QStringLiteral("title"), w.title}, {QStringLiteral("note"), w.note}};
}

// The stored tags as a list holds them: only valid tags, each once.
QStringList storedTagsFrom(const QJsonArray& list)
{
    QStringList tags;
    for (const QJsonValue& v : list)
        tags = withTag(tags, v.toString());
    return tags;
}

void applyNoteData(NoteEntryList& entries, QStringView text)
{
    const auto bytes = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!bytes)
        return;
    const QJsonObject byId = QJsonDocument::fromJson(*bytes).object();
    if (byId.isEmpty())
        return;
    for (NoteEntry& e : entries) {
        const auto it = byId.constFind(e.id);
        if (it == byId.constEnd())
            continue;
        const QJsonObject o = it->toObject();
        e.edited = o.value(QStringLiteral("edited")).toString();
        const QJsonObject other = o.value(QStringLiteral("other")).toObject();
        if (!other.isEmpty())
            e.setOtherWording({other.value(QStringLiteral("date")).toString(),
                               other.value(QStringLiteral("title")).toString(),
                               other.value(QStringLiteral("note")).toString()});
        e.tags = storedTagsFrom(o.value(QStringLiteral("tags")).toArray());
    }
}

// The kept notes of both forms as one text. Both are there when a writer
// that knows only the plain form kept this file's compressed div in front
// and wrote its own kept notes after it: the two are joined as two writers'
// (read only then).
QString joinedKept(const NoteEntryList& entries, const QString& packed, const QString& fromPlain)
{
    if (packed.isEmpty() || fromPlain.isEmpty() || packed == fromPlain)
        return packed.isEmpty() ? fromPlain : packed;
    QHash<QString, int> live;
    for (const NoteEntry& e : entries)
        ++live[e.id];
    const KeptNotes none;
    const KeptNotes joined = mergeKeptNotes(none, decodeKeptNotes(packed).value_or(none),
                                            decodeKeptNotes(fromPlain).value_or(none), live);
    return joined.empty() ? QString() : encodeKeptNotes(joined);
}

} // namespace

NotesDocumentData readNotesDocumentData(QString document)
{
    NotesDocumentData r;
    QString notesHeld; // the notes div's text, kept once the document is cut
    QString keptPlain; // the kept notes in the plain form of older files
    qsizetype cut = document.size();
    for (int i = 0; i < 3; ++i) {
        const std::optional<DataDiv> d = lastDataDiv(QStringView(document).first(cut));
        if (!d)
            break;
        if (d->name == kNotesName && notesHeld.isNull())
            notesHeld = d->text.toString();
        else if (d->name == kKeptName && r.kept.isNull())
            r.kept = d->text.toString();
        else if (d->name == kKeptPlainName && keptPlain.isNull())
            keptPlain = d->text.toString();
        else
            break;
        cut = d->at;
    }
    // The entries are read from the document's first `cut` characters in
    // place; only the parser, for a text not in the own form, reads a copy.
    if (std::optional<OwnNotesDocument> own = readOwnNotesDocumentWithKeys(document, cut)) {
        r.entries = std::move(own->entries);
        r.commentKeyHashes = std::move(own->commentKeyHashes);
    } else {
        r.entries = splitNotesDocumentWithParser(document.first(cut));
    }
    if (!notesHeld.isEmpty())
        applyNoteData(r.entries, notesHeld);
    if (!keptPlain.isEmpty())
        r.kept = joinedKept(r.entries, r.kept, keptTextFromPlainForm(keptPlain));
    r.body = NotesBody(std::move(document), cut);
    return r;
}

QString notesDataTrailer(const NoteEntryList& entries, QStringView kept)
{
    QJsonObject byId;
    for (const NoteEntry& e : entries) {
        if (e.edited.isEmpty() && !e.hasOtherWording() && e.tags.isEmpty())
            continue;
        QJsonObject o;
        if (!e.edited.isEmpty())
            o.insert(QStringLiteral("edited"), e.edited);
        if (e.hasOtherWording())
            o.insert(QStringLiteral("other"), wordingObject(e.otherWording()));
        if (!e.tags.isEmpty())
            o.insert(QStringLiteral("tags"), QJsonArray::fromStringList(e.tags));
        byId.insert(e.id, o);
    }
    // The kept notes first: a reader that knows only the plain form stops at
    // their div and still finds the notes div after it.
    QString out;
    if (!kept.isEmpty())
        out += dataDiv(kKeptName, kept);
    if (!byId.isEmpty())
        out += dataDiv(kNotesName, QString::fromLatin1(QJsonDocument(byId).toJson(QJsonDocument::Compact).toBase64()));
    return out;
}

} // namespace kestrova
