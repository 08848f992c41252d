// The notes store: its list and working document, saving with a merge of
// what another writer put into the file, and watching the file.
#include "core/crypto/crypto_service.h"
#include "core/notes/notes_document.h"
#include "core/notes/notes_document_data.h"
#include "core/notesfile/notes_file.h"
#include "support/notes_file_fixture.h"
#include "core/store/notes_store.h"
#include "support/debug_log_capture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>

using namespace kestrova;
using namespace kestrova::test;

namespace {

constexpr int kWait = 20000;

Settings testSettings()
{
    Settings s;
    s.keyTextPrefix = QStringLiteral("k7");
    s.keyTextSuffix = QStringLiteral("#Q");
    return s;
}

QDateTime at(int minute, int second = 0)
{
    return QDateTime(QDate(2024, 3, 14), QTime(9, minute, second));
}

// An entry as a save writes it: the note is its comment. One note gives
// one entry (the same time, unless given).
QString entry(const QString& note, int second = -1)
{
    if (second < 0)
        second = note.isEmpty() ? 0 : note.front().unicode() % 60;
    return buildNoteEntry(at(5, second), QStringLiteral("https://a.example/"), QStringLiteral("Titel"), note);
}

// What another program writes: the document, encrypted under the file's name.
void writeAsOtherWriter(const QString& path, const QString& document)
{
    const SaveResult r = saveNotesFile(path, keyText(testSettings(), QFileInfo(path).fileName()), document);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
}

QString documentOnDisk(const QString& path)
{
    const LoadResult r = loadNotesFile(path, keyText(testSettings(), QFileInfo(path).fileName()));
    return r.status == LoadResult::Loaded ? r.document : QStringLiteral("<not loadable: %1>").arg(r.error);
}

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList comments(const NoteEntryList& entries)
{
    QStringList out;
    for (const NoteEntry& e : entries)
        out << e.comment;
    return out;
}

QStringList commentsOnDisk(const QString& path)
{
    return comments(splitNotesDocument(documentOnDisk(path)));
}

// Runs one store operation to its end.
NotesStore::Outcome run(const std::function<void(NotesStore::Done)>& start)
{
    auto outcome = std::make_shared<std::optional<NotesStore::Outcome>>();
    QObject context;
    QSignalSpy done(&context, &QObject::objectNameChanged);
    start([outcome, &context](const NotesStore::Outcome& o) {
        *outcome = o;
        context.setObjectName(QStringLiteral("done"));
    });
    if (!*outcome)
        done.wait(kWait);
    EXPECT_TRUE(outcome->has_value()) << "the operation did not end";
    return outcome->value_or(NotesStore::Outcome{});
}

class NotesStoreTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("notes.ksvn"));
    test::DebugLogCapture log; // keeps new entries out of the test output's way

    NotesStore::Outcome open(NotesStore& s) { return run([&](auto done) { s.open(path, done); }); }
    NotesStore::Outcome save(NotesStore& s) { return run([&](auto done) { s.save(done); }); }
};

// ---- Merging with another writer ---------------------------------------------

struct MergeCase {
    const char* name;
    QStringList before;                          // notes on disk when the store opens the file
    std::function<void(NotesStore&)> here;       // changes made in the store
    std::function<void(const QString& path)> there; // what another writer does meanwhile (may be empty)
    QStringList expected;                        // notes on disk after the save, in order
};

QString documentOf(const QStringList& notes)
{
    QString doc;
    for (const QString& n : notes)
        doc += entry(n);
    return doc;
}

TEST_F(NotesStoreTest, SaveMergesWhatAnotherWriterChanged)
{
    // Entries with the same id: the same second, addresses of one length.
    const QString twinA = buildNoteEntry(at(7), QStringLiteral("https://x.example/"), QStringLiteral("T"), "Zwilling hier");
    const QString twinB = buildNoteEntry(at(7), QStringLiteral("https://y.example/"), QStringLiteral("T"), "Zwilling dort");
    auto add = [](const QString& note) {
        return [note](NotesStore& s) { ASSERT_TRUE(s.addEntry(at(9), QStringLiteral("https://h.example/"), QString(), note)); };
    };
    auto removeNote = [](const QString& note) {
        return [note](NotesStore& s) {
            const NoteEntryList& list = s.entries();
            for (int i = 0; i < int(list.size()); ++i)
                if (list[size_t(i)].comment == note) {
                    ASSERT_TRUE(s.removeEntryAt(i));
                    return;
                }
            FAIL() << "no entry " << note.toStdString();
        };
    };
    auto writes = [](const QStringList& notes) {
        return [notes](const QString& p) { writeAsOtherWriter(p, documentOf(notes)); };
    };

    const MergeCase cases[] = {
        {"both sides add", {"A", "B"}, add("hier"), writes({"dort", "A", "B"}), {"hier", "dort", "A", "B"}},
        {"here adds, there removes", {"A", "B"}, add("hier"), writes({"B"}), {"hier", "B"}},
        {"here removes, there adds", {"A", "B"}, removeNote("A"), writes({"dort", "A", "B"}), {"dort", "B"}},
        {"both remove the same entry", {"A", "B", "C"}, removeNote("B"), writes({"A", "C"}), {"A", "C"}},
        {"both remove, there adds", {"A", "B"},
         [&](NotesStore& s) {
             removeNote("A")(s);
             add("hier")(s);
         },
         writes({"dort", "B"}), {"hier", "dort", "B"}},
        {"nothing changed there", {"A", "B"},
         [&](NotesStore& s) {
             add("hier")(s);
             removeNote("B")(s);
         },
         {}, {"hier", "A"}},
        {"file removed there", {"A"}, add("hier"), [](const QString& p) { ASSERT_TRUE(QFile::remove(p)); },
         {"hier", "A"}},
        // What the older copy lacks counts as removed there; what it brings
        // back that was removed here stays removed.
        {"replaced by an older copy", {"B", "A"}, [&](NotesStore& s) {
             removeNote("B")(s);
             add("hier")(s);
         },
         writes({"A", "B", "alt"}), {"hier", "A", "alt"}},
    };
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.name);
        writeAsOtherWriter(path, documentOf(c.before));
        NotesStore store(testSettings());
        ASSERT_TRUE(open(store).ok);
        QSignalSpy merged(&store, &NotesStore::merged);
        c.here(store);
        if (c.there)
            c.there(path);
        const NotesStore::Outcome o = save(store);
        ASSERT_TRUE(o.ok) << o.error.toStdString();
        EXPECT_EQ(commentsOnDisk(path), c.expected);
        EXPECT_EQ(comments(store.entries()), c.expected);
        // The store stands for the file it wrote.
        EXPECT_EQ(store.document(), documentOnDisk(path));
        EXPECT_EQ(store.savedDocument(), store.document());
        EXPECT_FALSE(store.hasUnsavedChanges());
        EXPECT_EQ(merged.count(), c.there && std::string(c.name) != "file removed there" ? 1 : 0);
    }

    // Twins: the same id, another entry. Both stay; removing one card's entry
    // here removes only that one there.
    writeAsOtherWriter(path, entry("A"));
    NotesStore store(testSettings());
    ASSERT_TRUE(open(store).ok);
    ASSERT_TRUE(store.addEntry(at(7), QStringLiteral("https://x.example/"), QStringLiteral("T"), "Zwilling hier"));
    writeAsOtherWriter(path, twinB + entry("A"));
    ASSERT_TRUE(save(store).ok);
    EXPECT_EQ(commentsOnDisk(path), (QStringList{"Zwilling hier", "Zwilling dort", "A"}));
    EXPECT_EQ(store.entries()[0].id, store.entries()[1].id);
    ASSERT_TRUE(store.removeEntryAt(1));
    writeAsOtherWriter(path, entry("neu", 30) + twinA + twinB + entry("A"));
    ASSERT_TRUE(save(store).ok);
    EXPECT_EQ(commentsOnDisk(path), (QStringList{"neu", "Zwilling hier", "A"}));
}

TEST_F(NotesStoreTest, MergedDocumentKeepsTheTextsAsWritten)
{
    // Without a removal the new entry goes in front of the other writer's
    // document as it stands.
    writeAsOtherWriter(path, entry("A"));
    NotesStore store(testSettings());
    ASSERT_TRUE(open(store).ok);
    ASSERT_TRUE(store.addEntry(at(9), QStringLiteral("https://h.example/"), QString(), "hier"));
    const QString mine = buildNoteEntry(at(9), QStringLiteral("https://h.example/"), QString(), "hier");
    const QString theirs = entry("dort") + QStringLiteral("\n text between ") + entry("A");
    writeAsOtherWriter(path, theirs);
    ASSERT_TRUE(save(store).ok);
    EXPECT_EQ(documentOnDisk(path), mine + theirs);
}

// Saves after adds keep the saved document in parts (the added texts in
// front of the file's document); what another writer puts in front of it
// then is merged on top of those parts, and a change inside them is merged
// as any other.
TEST_F(NotesStoreTest, MergesOnTopOfADocumentSavedInParts)
{
    auto addNote = [](NotesStore& s, const QString& note, int minute) {
        ASSERT_TRUE(s.addEntry(at(minute), QStringLiteral("https://h.example/"), QString(), note));
    };
    auto mine = [](const QString& note, int minute) {
        return buildNoteEntry(at(minute), QStringLiteral("https://h.example/"), QString(), note);
    };
    writeAsOtherWriter(path, entry("A"));
    NotesStore store(testSettings());
    ASSERT_TRUE(open(store).ok);
    addNote(store, "eins", 10);
    addNote(store, "zwei", 11);
    ASSERT_TRUE(save(store).ok);
    const QString first = documentOnDisk(path);
    EXPECT_EQ(first, mine("zwei", 11) + mine("eins", 10) + entry("A"));
    EXPECT_EQ(store.savedDocument(), first);
    EXPECT_EQ(store.document(), first);

    // Added in front there, and here: the texts stand as written.
    QSignalSpy merged(&store, &NotesStore::merged);
    writeAsOtherWriter(path, entry("dort", 20) + first);
    addNote(store, "drei", 12);
    ASSERT_TRUE(save(store).ok);
    const QString second = documentOnDisk(path);
    EXPECT_EQ(second, mine("drei", 12) + entry("dort", 20) + first);
    EXPECT_EQ(comments(store.entries()), (QStringList{"drei", "dort", "zwei", "eins", "A"}));
    EXPECT_EQ(merged.count(), 1);
    EXPECT_EQ(store.savedDocument(), second);
    EXPECT_EQ(store.document(), second);

    // Another save on top, then the other writer drops an entry that was
    // saved here as a part: the general merge.
    addNote(store, "vier", 13);
    ASSERT_TRUE(save(store).ok);
    EXPECT_EQ(documentOnDisk(path), mine("vier", 13) + second);
    writeAsOtherWriter(path, mine("vier", 13) + mine("drei", 12) + entry("dort", 20) + mine("eins", 10) + entry("A"));
    addNote(store, "fünf", 14);
    ASSERT_TRUE(save(store).ok);
    EXPECT_EQ(commentsOnDisk(path), (QStringList{"fünf", "vier", "drei", "dort", "eins", "A"}));
    EXPECT_EQ(comments(store.entries()), commentsOnDisk(path));
    EXPECT_EQ(store.savedDocument(), documentOnDisk(path));
    EXPECT_FALSE(store.hasUnsavedChanges());
}

TEST_F(NotesStoreTest, SaveSeesAnInPlaceRewriteOfItsOwnFileWithTheSameSize)
{
    // Right after its own save the store knows the file's stamp; a writer
    // that rewrites that very file (same inode, same size) later must still
    // be merged.
    NotesStore store(testSettings());
    ASSERT_TRUE(open(store).ok);
    ASSERT_TRUE(store.addEntry(at(9), QStringLiteral("https://h.example/"), QString(), "A"));
    ASSERT_TRUE(save(store).ok);
    const QString theirs = buildNoteEntry(at(9), QStringLiteral("https://h.example/"), QString(), "B") + kStartDocument;
    ASSERT_EQ(theirs.toUtf8().size(), store.savedDocument().toUtf8().size());
    const CryptoService crypto;
    const QByteArray salt = crypto.generateSalt();
    const QByteArray bytes = encryptNotesDocument(theirs, {{1, salt, 0}, crypto.deriveKey(keyText(testSettings(), "notes.ksvn"), salt)});
    ASSERT_EQ(bytes.size(), bytesOf(path).size());
    QThread::msleep(30); // a clock tick or more after the store's write
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite)); // in place: no new inode, no truncation
    ASSERT_EQ(file.write(bytes), bytes.size());
    file.close();
    ASSERT_TRUE(store.addEntry(at(10), QStringLiteral("https://h.example/"), QString(), "C"));
    ASSERT_TRUE(save(store).ok);
    EXPECT_EQ(commentsOnDisk(path), (QStringList{"C", "B"}));
}

TEST_F(NotesStoreTest, UnreadableFileOnDiskIsNeitherMergedNorOverwritten)
{
    writeAsOtherWriter(path, entry("A"));
    NotesStore store(testSettings());
    ASSERT_TRUE(open(store).ok);
    ASSERT_TRUE(store.addEntry(at(9), QString(), QString(), "hier"));

    // Written under another key text (another name's password), then damaged.
    const QByteArray otherKey =
        [&] {
            const QString other = dir.filePath(QStringLiteral("other.ksvn"));
            writeAsOtherWriter(other, entry("fremd"));
            return bytesOf(other);
        }();
    for (const QByteArray& bytes : {otherKey, QByteArray("{\"data\":\"kaputt")}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        QSignalSpy failed(&store, &NotesStore::saveFailed);
        const NotesStore::Outcome o = save(store);
        EXPECT_FALSE(o.ok);
        EXPECT_TRUE(o.unreadable);
        EXPECT_TRUE(o.error.contains(QStringLiteral("neither merged nor overwritten"))) << o.error.toStdString();
        EXPECT_EQ(failed.count(), 1);
        EXPECT_EQ(bytesOf(path), bytes);
        // The unsaved entry stays in the working list.
        EXPECT_TRUE(store.hasUnsavedChanges());
        EXPECT_EQ(comments(store.entries()), (QStringList{"hier", "A"}));
    }
    // Replacing on purpose writes it.
    ASSERT_TRUE(run([&](auto done) { store.saveAs(path, done); }).ok);
    EXPECT_EQ(commentsOnDisk(path), (QStringList{"hier", "A"}));
}

TEST_F(NotesStoreTest, FailedWriteKeepsTheEntryForTheNextSave)
{
    NotesStore store(testSettings());
    ASSERT_TRUE(open(store).ok); // no file yet
    ASSERT_TRUE(store.addEntry(at(9), QString(), QString(), "eins"));
    const QString blocked = dir.filePath(QStringLiteral("ordner.ksvn"));
    ASSERT_TRUE(QDir().mkpath(blocked));
    EXPECT_FALSE(run([&](auto done) { store.saveAs(blocked, done); }).ok);
    EXPECT_EQ(store.savedDocument(), kStartDocument);   // nothing was written
    EXPECT_TRUE(store.hasUnsavedChanges());
    ASSERT_TRUE(save(store).ok);
    EXPECT_EQ(commentsOnDisk(path), QStringList{"eins"});
    EXPECT_EQ(store.savedDocument(), documentOnDisk(path));
}

// ---- The list and the working document ------------------------------------------

TEST_F(NotesStoreTest, WorkingDocumentFollowsAddsAndRemovals)
{
    NotesStore store(testSettings());
    QSignalSpy inserted(&store, &NoteEntrySource::entriesInserted);
    QSignalSpy removed(&store, &NoteEntrySource::entriesRemoved);
    store.adoptDocument(QStringLiteral("vorher ") + entry("A"));
    ASSERT_TRUE(store.addEntry(at(1), QString(), QString(), "eins"));
    ASSERT_TRUE(store.addEntry(at(2), QString(), QString(), "zwei"));
    EXPECT_FALSE(store.addEntry(at(3), QString(), QString(), "eins"));   // present
    EXPECT_FALSE(store.addEntry(at(3), QString(), QString(), QString())); // empty
    const QString one = buildNoteEntry(at(1), QString(), QString(), "eins");
    const QString two = buildNoteEntry(at(2), QString(), QString(), "zwei");
    EXPECT_EQ(store.document(), two + one + QStringLiteral("vorher ") + entry("A"));
    EXPECT_EQ(inserted.count(), 2);
    EXPECT_EQ(inserted.at(1), (QList<QVariant>{0, 1}));

    // A removal writes the list back (the removed entry waits in the trash,
    // kept beside the entries); later adds go in front of that.
    EXPECT_EQ(store.removeEntriesWithId(store.entries()[1].id), 1);
    EXPECT_EQ(removed.at(0), (QList<QVariant>{1, 1}));
    EXPECT_EQ(readNotesDocumentData(store.document()).body.view().toString(), writeBackNoteEntries(store.entries()));
    EXPECT_FALSE(store.document().contains(QStringLiteral("vorher")));
    ASSERT_TRUE(store.addEntry(at(4), QString(), QString(), "drei"));
    EXPECT_EQ(readNotesDocumentData(store.document()).body.view().toString(),
              buildNoteEntry(at(4), QString(), QString(), "drei") + store.entries()[1].html().toString() + u'\n'
                  + store.entries()[2].html().toString());
    EXPECT_EQ(comments(store.entries()), (QStringList{"drei", "zwei", "A"}));
    EXPECT_EQ(store.removeEntriesWithId(QStringLiteral("kein.id")), 0);
}

// A note repeats one only on the same page: the same text for an address of
// another page is a new entry, for another spelling of the same page not.
TEST_F(NotesStoreTest, ANoteRepeatsOnlyOnItsOwnPage)
{
    struct Case {
        const char* address;
        const char* note;
        bool added;
    };
    const Case cases[] = {
        {"https://a.example/seite", "X", true},
        {"https://b.example/seite", "X", true},           // another page
        {"https://A.example:443/seite/#unten", "X", false}, // the first page, spelled otherwise
        {"https://a.example/seite?q=1", "X", true},        // the query makes another page
        {"https://a.example/seite", "X\n", true},          // another text
        {"https://b.example/seite", "X", false},
    };
    NotesStore store(testSettings());
    int second = 0;
    for (const Case& c : cases)
        EXPECT_EQ(store.addEntry(at(1, ++second), QString::fromUtf8(c.address), QString(), QString::fromUtf8(c.note)), c.added)
            << c.address << " / " << c.note;
    EXPECT_EQ(store.entries().size(), 4u);
    EXPECT_TRUE(store.containsNote(QStringLiteral("X")));
    EXPECT_TRUE(store.containsNoteOnPage(QStringLiteral("X"), QStringLiteral("https://b.example/seite/")));
    EXPECT_FALSE(store.containsNoteOnPage(QStringLiteral("X"), QStringLiteral("https://c.example/")));
}

TEST_F(NotesStoreTest, NotesAddedInOneSecondGetIdsOfTheirOwn)
{
    // Addresses of equal length in the same second gave one id to all of
    // them; a list from before may hold such twins already.
    NotesStore store(testSettings());
    store.adoptDocument(buildNoteEntry(at(7), QStringLiteral("https://x.example/"), QStringLiteral("T"), "alt")
                        + buildNoteEntry(at(7), QStringLiteral("https://z.example/"), QStringLiteral("T"), "alt 2"));
    const QString id = store.entries()[0].id;
    ASSERT_EQ(store.entries()[1].id, id);
    for (const char* note : {"eins", "zwei", "drei"})
        ASSERT_TRUE(store.addEntry(at(7), QStringLiteral("https://y.example/"), QStringLiteral("T"), note));
    QStringList ids;
    for (const NoteEntry& e : store.entries())
        ids << e.id;
    EXPECT_EQ(ids, (QStringList{id + "-4", id + "-3", id + "-2", id, id}));
    EXPECT_TRUE(store.document().startsWith(QStringLiteral("<div id=\"%1-4\">").arg(id)));

    // An id that a removal set free is given again; twins free theirs
    // only when both are gone.
    ASSERT_TRUE(store.removeEntryAt(1));
    ASSERT_TRUE(store.removeEntryAt(3));
    ASSERT_TRUE(store.addEntry(at(7), QStringLiteral("https://y.example/"), QStringLiteral("T"), "vier"));
    EXPECT_EQ(store.entries()[0].id, id + "-3");
    ASSERT_TRUE(store.removeEntryAt(3));
    ASSERT_TRUE(store.addEntry(at(7), QStringLiteral("https://y.example/"), QStringLiteral("T"), "fünf"));
    EXPECT_EQ(store.entries()[0].id, id);
}

TEST_F(NotesStoreTest, DuplicateNotesAreFoundInLoadedEntries)
{
    // The serializer writes a comment differently from the builder (quotes,
    // no-break spaces); the note is still recognised.
    const QString note = QStringLiteral("Zitat \"so\" & <mehr>\u00a0und\nZeile");
    writeAsOtherWriter(path, writeBackNoteEntries(splitNotesDocument(entry(note) + entry("B"))));
    NotesStore store(testSettings());
    ASSERT_TRUE(open(store).ok);
    const QString page = QStringLiteral("https://a.example/");
    EXPECT_TRUE(store.containsNote(note));
    EXPECT_FALSE(store.addEntry(at(9), page, QString(), note));
    EXPECT_TRUE(store.addEntry(at(9), page, QString(), "Zitat"));
    ASSERT_TRUE(store.removeEntryAt(0));
    EXPECT_FALSE(store.containsNote(QStringLiteral("Zitat")));
    EXPECT_TRUE(store.addEntry(at(9), page, QString(), "Zitat"));
}

TEST_F(NotesStoreTest, OpenReportsMissingAndUnreadableFiles)
{
    NotesStore store(testSettings());
    store.adoptDocument(entry("A"));
    NotesStore::Outcome o = open(store);
    EXPECT_TRUE(o.ok);
    EXPECT_FALSE(o.fileFound);
    EXPECT_EQ(comments(store.entries()), QStringList{"A"}); // the list stays, unsaved
    EXPECT_TRUE(store.hasUnsavedChanges());

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("kein JSON");
    f.close();
    QSignalSpy failed(&store, &NotesStore::loadFailed);
    o = open(store);
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(failed.count(), 1);
    EXPECT_EQ(store.savedDocument(), QString());
    EXPECT_EQ(comments(store.entries()), QStringList{"A"});
}

TEST_F(NotesStoreTest, NewFilesArePrivateAndReplacedFilesKeepTheirMode)
{
    NotesStore store(testSettings());
    store.adoptDocument(entry("A"));
    ASSERT_TRUE(run([&](auto done) { store.saveAs(path, done); }).ok);
    // The owner, group and other bits of the mode.
    auto mode = [&]() { return int(QFileInfo(path).permissions()) & 0x7077; };
    EXPECT_EQ(mode(), int(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    const QFileDevice::Permissions shared = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(path, shared));
    ASSERT_TRUE(store.addEntry(at(9), QString(), QString(), "B"));
    ASSERT_TRUE(save(store).ok);
    EXPECT_EQ(mode(), int(shared));
}

// ---- Watching ---------------------------------------------------------------------

TEST_F(NotesStoreTest, WatcherTakesInOutsideChangesButNotItsOwnWrites)
{
    writeAsOtherWriter(path, entry("A"));
    NotesStore store(testSettings());
    ASSERT_TRUE(open(store).ok);
    store.setWatching(true);
    QSignalSpy merged(&store, &NotesStore::merged);
    QSignalSpy reset(&store, &NoteEntrySource::entriesReset);

    // The store's own save, and a mere touch: nothing is taken in.
    ASSERT_TRUE(store.addEntry(at(9), QString(), QString(), "hier"));
    ASSERT_TRUE(save(store).ok);
    QFile touched(path);
    ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
    touched.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
    touched.close();
    EXPECT_FALSE(merged.wait(1500));

    // Another writer replaces the file (atomic rename): no unsaved changes,
    // so the list becomes the file's.
    writeAsOtherWriter(path, entry("dort") + documentOnDisk(path));
    ASSERT_TRUE(merged.wait(kWait));
    EXPECT_EQ(merged.takeFirst().at(0).toInt(), 1);
    EXPECT_EQ(comments(store.entries()), (QStringList{"dort", "hier", "A"}));
    EXPECT_EQ(store.document(), documentOnDisk(path));
    EXPECT_FALSE(store.hasUnsavedChanges());

    // With a removal not yet saved: merged in memory, the removal kept.
    ASSERT_TRUE(store.removeEntryAt(2));
    writeAsOtherWriter(path, entry("neu", 40) + documentOnDisk(path));
    ASSERT_TRUE(merged.wait(kWait));
    EXPECT_EQ(merged.takeFirst().at(0).toInt(), 1);
    EXPECT_EQ(comments(store.entries()), (QStringList{"neu", "dort", "hier"}));
    EXPECT_TRUE(store.hasUnsavedChanges());
    ASSERT_TRUE(save(store).ok);
    EXPECT_EQ(commentsOnDisk(path), (QStringList{"neu", "dort", "hier"}));
    EXPECT_FALSE(merged.wait(1000));
}

} // namespace

// ---- Passphrase ---------------------------------------------------------------------

TEST_F(NotesStoreTest, CarriesThePassphraseOfItsFileThroughOpenMergeAndSave)
{
    const QString text = keyText(testSettings(), QFileInfo(path).fileName());
    const QString passphrase = QStringLiteral("Eule im Nebel");
    ASSERT_TRUE(saveNotesFile(path, text, documentOf({"eins"}), passphrase).ok);
    const QByteArray before = bytesOf(path);

    NotesStore s(testSettings());
    NotesStore::Outcome o = open(s);
    EXPECT_FALSE(o.ok);
    EXPECT_TRUE(o.passphraseNeeded);
    // Not open, so not written over.
    ASSERT_TRUE(s.addEntry(at(9), QStringLiteral("https://h.example/"), QString(), QStringLiteral("verloren")));
    EXPECT_FALSE(save(s).ok);
    EXPECT_EQ(bytesOf(path), before);

    s.setPassphrase(QStringLiteral("Eule im Nebe1"));
    o = open(s);
    EXPECT_TRUE(o.passphraseWrong);
    EXPECT_FALSE(s.passphrase().has_value());

    s.setPassphrase(passphrase);
    ASSERT_TRUE(open(s).ok);
    EXPECT_EQ(s.fileVersion(), 2);
    EXPECT_EQ(comments(s.entries()), QStringList{"eins"});

    // Another writer adds meanwhile; the save merges and keeps the passphrase.
    ASSERT_TRUE(saveNotesFile(path, text, documentOf({"zwei", "eins"}), passphrase).ok);
    ASSERT_TRUE(s.addEntry(at(9), QStringLiteral("https://h.example/"), QString(), QStringLiteral("drei")));
    ASSERT_TRUE(save(s).ok);
    LoadResult r = loadNotesFile(path, text, passphrase);
    ASSERT_EQ(r.status, LoadResult::Loaded) << r.error.toStdString();
    EXPECT_EQ(r.version, 2);
    EXPECT_EQ(comments(splitNotesDocument(r.document)), (QStringList{"drei", "zwei", "eins"}));

    // Without it the next save writes version 1.
    s.setPassphrase(std::nullopt);
    ASSERT_TRUE(save(s).ok);
    EXPECT_EQ(s.fileVersion(), 1);
    EXPECT_EQ(commentsOnDisk(path), (QStringList{"drei", "zwei", "eins"}));

    // Opening a file without a passphrase drops one set before.
    s.setPassphrase(passphrase);
    ASSERT_TRUE(open(s).ok);
    EXPECT_FALSE(s.passphrase().has_value());
    ASSERT_TRUE(save(s).ok);
    EXPECT_TRUE(bytesOf(path).startsWith("{\"data\":\""));

    // A file of a version this program does not know is not replaced, not even on purpose.
    const QByteArray future = R"({"v":3,"kdf":"something newer","data":"AAAA"})";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(future);
    }
    EXPECT_FALSE(run([&](auto done) { s.saveAs(path, done); }).ok);
    EXPECT_EQ(bytesOf(path), future);
}

// A note whose address or text holds characters the HTML parser changes
// (a carriage return, a non-character) stands in front of the document as it
// was built, and the same note again for the same page adds nothing.
TEST(NotesStoreAdd, TextsTheParserChangesAreStillOneNoteInFrontAsBuilt)
{
    const QDateTime now(QDate(2024, 3, 14), QTime(9, 5, 7));
    const QString before = buildNoteEntry(now.addSecs(-60), QStringLiteral("https://a.example/"), QStringLiteral("A"),
                                          QStringLiteral("eins"));
    const QString address = QStringLiteral("https://b.example/x\ry") + QChar(0xFFFE);
    const QString note = QStringLiteral("zwei\r\nZeilen") + QChar(0xFDD0);
    NotesStore store{Settings()};
    store.adoptDocument(before);
    ASSERT_TRUE(store.addEntry(now, address, QStringLiteral("B"), note));
    const QString built = buildNoteEntry(store.entries().front().id, now, address, QStringLiteral("B"), note);
    EXPECT_EQ(store.document(), built + before);
    EXPECT_FALSE(store.addEntry(now, address, QStringLiteral("B"), note));
    EXPECT_EQ(store.entries().size(), 2u);
}
