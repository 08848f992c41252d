// A notes file written by the last release (its kestrova-cli: four adds and
// one remove, kept in tests/core/store/data with its decrypted document)
// opens unchanged: the same entries, nothing in the trash or the histories,
// and a save writes its document back as it was, a new note in front.
#include "core/config/settings.h"
#include "core/notes/notes_document.h"
#include "core/notesfile/notes_file.h"
#include "core/store/notes_store.h"

#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kestrova;

namespace {

const QString kData = QStringLiteral(KESTROVA_SOURCE_DIR "/tests/core/store/data/");

Settings defaultKeySettings()
{
    Settings s;
    s.keyTextPrefix = QString::fromLatin1(kDefaultKeyTextPrefix);
    s.keyTextSuffix = QString::fromLatin1(kDefaultKeyTextSuffix);
    return s;
}

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

bool run(const std::function<void(NotesStore::Done)>& start)
{
    QEventLoop loop;
    std::optional<bool> ok;
    start([&](const NotesStore::Outcome& o) {
        ok = o.ok;
        loop.quit();
    });
    if (!ok)
        loop.exec();
    return *ok;
}

} // namespace

TEST(OldReleaseFile, OpensUnchangedAndASaveKeepsItsText)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old-release.ksvn")); // the name is the password
    ASSERT_TRUE(QFile::copy(kData + QStringLiteral("old-release.ksvn"), path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    const QString written = QString::fromUtf8(bytesOf(kData + QStringLiteral("old-release.html")));
    const QString key = keyText(defaultKeySettings(), QStringLiteral("old-release.ksvn"));
    ASSERT_EQ(decryptNotesFile(bytesOf(path), NotesFileKeys(key)), written);

    NotesStore store(defaultKeySettings());
    ASSERT_TRUE(run([&](auto done) { store.open(path, done); }));
    const NoteEntryList& entries = store.entries();
    ASSERT_EQ(entries.size(), 3u);
    const struct {
        const char* id;
        const char* address;
        const char* title;
        const char* comment;
    } expected[] = {
        {"02.01.2027.22.01.54.25", "https://www.example.org/d", "\"D\"", "Vierte Notiz"},
        {"02.01.2027.22.01.52.25", "https://www.example.org/b", "\"\"", "Zweite Notiz"},
        {"02.01.2027.22.01.49.33", "https://www.example.org/a?x=1&y=2", "\"Seite <A> & \"B\"\"",
         "Erste Notiz zweite Zeile mit äöü"},
    };
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(entries[i].id, QString::fromUtf8(expected[i].id));
        EXPECT_EQ(entries[i].date, QStringLiteral("02.01.2027"));
        EXPECT_EQ(entries[i].address, QString::fromUtf8(expected[i].address));
        EXPECT_EQ(entries[i].title, QString::fromUtf8(expected[i].title));
        EXPECT_EQ(entries[i].comment, QString::fromUtf8(expected[i].comment));
        EXPECT_TRUE(entries[i].edited.isEmpty() && !entries[i].hasOtherWording());
        EXPECT_TRUE(store.historyAt(int(i)).empty());
    }
    EXPECT_TRUE(store.kept().trash.empty());
    EXPECT_FALSE(store.hasUnsavedChanges());
    EXPECT_EQ(store.document(), written);

    // A new note goes in front of the old text, which stays as it was.
    ASSERT_TRUE(store.addEntry(QDateTime(QDate(2027, 1, 3), QTime(8, 0)), QStringLiteral("https://neu.example/"),
                               QStringLiteral("Neu"), QStringLiteral("Neue Notiz")));
    ASSERT_TRUE(run([&](auto done) { store.save(done); }));
    const QString after = decryptNotesFile(bytesOf(path), NotesFileKeys(key));
    EXPECT_TRUE(after.endsWith(written)) << after.toStdString();
    EXPECT_EQ(splitNotesDocumentWithParser(after).size(), 4u);
}
