// A save killed at any moment leaves either the old or the new notes file,
// never a broken one.
#include "core/notesfile/notes_file.h"
#include "support/notes_file_fixture.h"
#include "helpers/save_loop_document.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace kestrova;
using namespace kestrova::test;

TEST(NotesFileKillSafety, FileStaysLoadableWhenTheWriterIsKilled)
{
    constexpr int kKilobytes = 300;
    constexpr int kRounds = 36;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("notes.ksvn"));
    const QString keyText = QStringLiteral("k7notes.ksvn#Q");
    const QString body = test::saveLoopBody(kKilobytes);
    QRandomGenerator random(20240501);

    int killedWhileRunning = 0;
    for (int round = 0; round < kRounds; ++round) {
        // Mostly the write-heavy loop; every third round the full save path.
        const bool api = round % 3 == 0;
        QProcess child;
        child.start(QStringLiteral(KESTROVA_SAVE_LOOP_BIN),
                    {path, keyText, QString::number(kKilobytes), api ? QStringLiteral("api") : QStringLiteral("blocks")});
        ASSERT_TRUE(child.waitForStarted(10000));
        ASSERT_TRUE(child.waitForReadyRead(30000)) << child.readAllStandardError().toStdString();
        ASSERT_EQ(child.readAllStandardOutput().trimmed(), QByteArray("ready"));

        QThread::usleep(random.bounded(api ? 120000 : 40000));
        if (child.state() == QProcess::Running)
            ++killedWhileRunning;
        child.kill(); // SIGKILL
        ASSERT_TRUE(child.waitForFinished(10000));

        const LoadResult loaded = loadNotesFile(path, keyText);
        ASSERT_EQ(loaded.status, LoadResult::Loaded) << "round " << round << ": " << loaded.error.toStdString();
        const qsizetype bar = loaded.document.indexOf(QLatin1Char('|'));
        ASSERT_GT(bar, 0) << "round " << round;
        EXPECT_TRUE(loaded.document.startsWith(QStringLiteral("round ")));
        EXPECT_TRUE(QStringView(loaded.document).mid(bar + 1) == body) << "round " << round;
    }
    // The child must have been busy saving when it was killed, not dead already.
    EXPECT_EQ(killedWhileRunning, kRounds);
}
