// The trash and the earlier wordings as the document holds them: written
// compressed, read in that form and in the plain form of earlier files, and
// out of the sight of a reader that takes the entries by their ids.
#include "core/notes/kept_notes.h"
#include "core/notes/note_wording.h"
#include "core/notes/notes_document.h"
#include "core/notes/notes_document_data.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace kestrova;

namespace {

QString entry(const char* note, int minute)
{
    return buildNoteEntry(QDateTime(QDate(2026, 12, 1), QTime(8, minute)),
                          QStringLiteral("https://s.example/%1").arg(minute), QStringLiteral("Seite"),
                          QString::fromUtf8(note));
}

TrashedNote trashed(const char* note, int minute, int day)
{
    const NoteEntry e = splitNotesDocument(entry(note, minute)).front();
    TrashedNote t;
    t.html = e.html().toString();
    t.id = e.id;
    t.removed = QDateTime(QDate(2027, 1, day), QTime(9, 0), Qt::UTC);
    return t;
}

KeptNotes sample()
{
    KeptNotes k;
    k.trash = {trashed("weg <eins> & \u00e4", 10, 2), trashed("weg zwei", 11, 1)};
    k.history.insert(QStringLiteral("h1"), {{"01.12.2026", "Seite", "fr\u00fcher"}});
    return k;
}

// The kept notes in the plain form earlier versions wrote: Base64 of the JSON.
QString plainForm(const KeptNotes& k)
{
    QJsonArray trash;
    for (const TrashedNote& t : k.trash)
        trash.append(QJsonObject{{"html", t.html}, {"id", t.id}, {"removed", t.removed.toString(Qt::ISODateWithMs)},
                                 {"position", t.position}});
    QJsonObject history;
    for (auto it = k.history.cbegin(); it != k.history.cend(); ++it) {
        QJsonArray list;
        for (const NoteWording& w : it.value())
            list.append(QJsonObject{{"date", w.date}, {"title", w.title}, {"note", w.note}});
        history.insert(it.key(), list);
    }
    const QJsonObject root{{"trash", trash}, {"history", history}};
    return QString::fromLatin1(QJsonDocument(root).toJson(QJsonDocument::Compact).toBase64());
}

QString dataDiv(const char* name, const QString& text)
{
    return QStringLiteral("\n<div hidden data-kestrova=\"%1\">%2</div>").arg(QLatin1String(name), text);
}

QStringList notesOf(const NoteEntryList& entries)
{
    QStringList out;
    for (const NoteEntry& e : entries)
        out << wordingOf(e).note;
    return out;
}

} // namespace

TEST(KeptNotesText, ReadsBackWhatItWroteAndThePlainFormOfEarlierFiles)
{
    const KeptNotes k = sample();
    const QString text = encodeKeptNotes(k);
    EXPECT_EQ(decodeKeptNotes(text), k);
    EXPECT_EQ(decodeKeptNotes(keptTextFromPlainForm(plainForm(k))), k);

    // A trash of many similar notes takes a fraction of its plain form.
    KeptNotes many;
    for (int i = 0; i < 500; ++i)
        many.trash.push_back(trashed("eine Notiz im Papierkorb, mit etwas Text", i % 60, 1 + i % 28));
    EXPECT_LT(encodeKeptNotes(many).size() * 4, plainForm(many).size());
}

TEST(KeptNotesText, DamagedTextsReadAsNothing)
{
    const QByteArray packed = QByteArray::fromBase64(encodeKeptNotes(sample()).toLatin1());
    QByteArray hugeLength = packed;
    hugeLength[0] = char(0x7f); // claims almost 2 GB
    QByteArray cut = packed.left(packed.size() / 2);
    const struct {
        const char* what;
        QString text;
    } cases[] = {
        {"not Base64", QStringLiteral("%%%")},
        {"the plain form", plainForm(sample())},
        {"a cut stream", QString::fromLatin1(cut.toBase64())},
        {"a length no stream can reach", QString::fromLatin1(hugeLength.toBase64())},
        {"compressed, not JSON", QString::fromLatin1(qCompress(QByteArray("kein JSON")).toBase64())},
        {"too short", QStringLiteral("AAA=")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decodeKeptNotes(c.text), std::nullopt) << c.what;
    EXPECT_EQ(keptTextFromPlainForm(QStringLiteral("%%%")), QString());
}

TEST(KeptNotesText, DocumentHoldsThemCompressedOutOfTheEntriesSight)
{
    const QString entries = entry("eins", 1) + entry("zwei", 2);
    NoteEntryList list = splitNotesDocument(entries);
    list[1].edited = QStringLiteral("02.01.2027");
    const KeptNotes k = sample();

    const QString doc = entries + notesDataTrailer(list, encodeKeptNotes(k));
    // The compressed div comes first, so that a reader knowing only the
    // plain form still finds the notes div at the end.
    EXPECT_LT(doc.indexOf(QLatin1String("data-kestrova=\"keptz\"")), doc.indexOf(QLatin1String("data-kestrova=\"notes\"")));
    EXPECT_FALSE(doc.contains(QLatin1String("weg zwei"))) << "a trashed note in plain sight";
    EXPECT_EQ(notesOf(splitNotesDocumentWithParser(doc)), (QStringList{"eins", "zwei"}));

    const struct {
        const char* what;
        QString document;
    } files[] = {
        {"written now", doc},
        {"an earlier file: notes, then the plain form",
         entries + notesDataTrailer(list, {}) + dataDiv("kept", plainForm(k))},
        {"the plain form only", entries + dataDiv("kept", plainForm(k))},
    };
    for (const auto& f : files) {
        const NotesDocumentData read = readNotesDocumentData(f.document);
        EXPECT_EQ(read.body.view().toString(), entries) << f.what;
        EXPECT_EQ(decodeKeptNotes(read.kept), k) << f.what;
        EXPECT_EQ(notesOf(read.entries), (QStringList{"eins", "zwei"})) << f.what;
    }
    EXPECT_EQ(readNotesDocumentData(doc).entries[1].edited, QStringLiteral("02.01.2027"));
}

TEST(KeptNotesText, EntriesAreReadInTheDocumentsOwnBuffer)
{
    // A document with data divs is held once: what keeps the whole text
    // (the store's base, a load's result) shares it with the body and the
    // entries, so the data are not cut off into a second copy.
    const QString entries = entry("eins", 1) + entry("zwei", 2);
    NoteEntryList list = splitNotesDocument(entries);
    list[0].edited = QStringLiteral("02.01.2027");
    const QString doc = entries + notesDataTrailer(list, encodeKeptNotes(sample()));

    const NotesDocumentData read = readNotesDocumentData(doc);
    EXPECT_EQ(read.body.text.constData(), doc.constData());
    EXPECT_EQ(read.body.view(), QStringView(entries));
    const QChar* const begin = doc.constData();
    for (const NoteEntry& e : read.entries) {
        EXPECT_GE(e.html().data(), begin) << e.id.toStdString();
        EXPECT_LE(e.html().data() + e.html().size(), begin + entries.size()) << e.id.toStdString();
    }
    EXPECT_EQ(read.entries[0].edited, QStringLiteral("02.01.2027"));
}

TEST(KeptNotesText, BothFormsInOneFileAreJoined)
{
    // A writer that knows only the plain form kept the compressed div in
    // front (as text it does not read) and wrote its own trash after it.
    const QString entries = entry("eins", 1);
    KeptNotes older;
    older.trash = {trashed("weg alt", 20, 1)};
    KeptNotes newer;
    newer.trash = {trashed("weg neu", 21, 3)};
    const QString body = entries + dataDiv("keptz", encodeKeptNotes(older));
    const QString doc = body + dataDiv("kept", plainForm(newer));

    const NotesDocumentData read = readNotesDocumentData(doc);
    EXPECT_EQ(read.body.view().toString(), entries);
    const std::optional<KeptNotes> kept = decodeKeptNotes(read.kept);
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->trash.size(), 2u);
    EXPECT_EQ(kept->trash[0], newer.trash[0]);
    EXPECT_EQ(kept->trash[1], older.trash[0]);
    EXPECT_EQ(notesOf(read.entries), QStringList{"eins"});
}
