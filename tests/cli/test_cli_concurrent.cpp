// Several writers on one notes file: no note is lost, and a writer killed
// while it holds the file's lock neither breaks the file nor blocks the next.
#include "cli_test_util.h"

#include "core/notes/notes_document.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSysInfo>
#include <QThread>

#include <thread>

using namespace kestrova;
using namespace kestrova::test;

namespace {

// Runs `kestrova-cli add` as separate processes against one notes file, first from two threads at
// once, then alternating with writers that are killed midway. The test process itself does not
// take part in the writing race; it reads the file back through readNotes() once the writers are
// done and compares the comments. Both tests end by requiring that no `.lock` file is left.
class CliConcurrentTest : public CliTest {
protected:
    QStringList comments(const QString& file)
    {
        QStringList out;
        for (const NoteEntry& e : splitNotesDocument(readNotes(file)))
            out << e.comment;
        return out;
    }
};

TEST_F(CliConcurrentTest, TwoAddLoopsKeepEveryNote)
{
    const QString file = path(QStringLiteral("gemeinsam.ksvn"));
    constexpr int kEach = 40;
    // Each round starts a fresh process, so the lock is contended between processes, not threads.
    // Each thread has its own counter, read only after the join, so no synchronisation is needed.
    auto loop = [&](const QString& who, int* failures) {
        for (int i = 0; i < kEach; ++i) {
            const CliRun r = cli({QStringLiteral("add"), file, QStringLiteral("--url"),
                                  QStringLiteral("https://%1.example/%2").arg(who).arg(i), QStringLiteral("--note"),
                                  QStringLiteral("%1 %2").arg(who).arg(i)});
            // The exit code alone is not enough: adding a note whose text exists already also
            // exits with 0. The texts, "a 0" to "b 39", are all different for that reason.
            if (r.code != 0 || !r.out.startsWith("Added entry")) {
                ++*failures;
                ADD_FAILURE() << r.text();
            }
        }
    };
    int failuresA = 0;
    int failuresB = 0;
    // The file does not exist yet, so the two writers also compete to create it.
    std::thread a(loop, QStringLiteral("a"), &failuresA);
    std::thread b(loop, QStringLiteral("b"), &failuresB);
    a.join();
    b.join();
    ASSERT_EQ(failuresA + failuresB, 0);

    const QStringList notes = comments(file);
    // 2 * 40 = 80. A writer that saved over a list it had read too early would leave fewer.
    EXPECT_EQ(notes.size(), 2 * kEach);
    for (const QString& who : {QStringLiteral("a"), QStringLiteral("b")}) {
        // Every note of one writer, newest first.
        QStringList mine;
        for (const QString& n : notes)
            if (n.startsWith(who + u' '))
                mine << n;
        QStringList expected;
        // Counts down from 39 to 0, since a new entry goes in front of the older ones. How the two
        // writers interleave is left open.
        for (int i = kEach - 1; i >= 0; --i)
            expected << QStringLiteral("%1 %2").arg(who).arg(i);
        EXPECT_EQ(mine, expected);
    }
    EXPECT_FALSE(QFile::exists(file + QStringLiteral(".lock")));
}

TEST_F(CliConcurrentTest, WriterKilledUnderTheLockBlocksNoOne)
{
    const QString file = path(QStringLiteral("gross.ksvn"));
    // A list big enough that a save takes a while.
    QString document;
    for (int i = 0; i < 3000; ++i)
        document += buildNoteEntry(QDateTime(QDate(2024, 1, 1), QTime(0, 0).addSecs(i)),
                                   QStringLiteral("https://example.org/%1").arg(i), QStringLiteral("Seite"),
                                   QStringLiteral("Notiz Nummer %1 mit etwas Text").arg(i));
    writeNotes(file, document);

    // A lock left by a writer that no longer runs.
    QProcess gone;
    gone.start(QStringLiteral("true"), {});
    ASSERT_TRUE(gone.waitForFinished(10000));
    // processId() is 0 once no program is running, and then a fixed number stands in for the dead
    // process.
    const qint64 deadPid = gone.processId() ? gone.processId() : 999999;
    // The lock names this machine as its host, because a process id says nothing about processes
    // on another one.
    write(file + QStringLiteral(".lock"), QByteArray::number(deadPid) + "\nkestrova-cli\n"
                                              + QSysInfo::machineHostName().toUtf8() + "\n");

    // The fixed seed gives the same series of delays in each run.
    QRandomGenerator random(20240514);
    int added = 0;
    for (int round = 0; round < 8; ++round) {
        // A writer killed at some moment of its work, often while it holds
        // the lock.
        QProcess child;
        // Started by hand because cli() waits for the program to end, while this one has to be
        // interrupted.
        QProcessEnvironment env;
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/.config"));
        child.setProcessEnvironment(env);
        child.start(QStringLiteral(KESTROVA_CLI_BIN), {QStringLiteral("add"), file, QStringLiteral("--url"),
                                                      QStringLiteral("u"), QStringLiteral("--note"),
                                                      QStringLiteral("abgebrochen %1").arg(round)});
        ASSERT_TRUE(child.waitForStarted(10000));
        // Between 50 and 399 ms, as the upper bound is exclusive.
        QThread::msleep(random.bounded(50, 400));
        child.kill();
        // Also reaps the child, so that its process id no longer exists when the next writer looks
        // at the lock.
        ASSERT_TRUE(child.waitForFinished(10000));

        // The next writer gets through at once, and the file stays whole.
        QElapsedTimer timer;
        timer.start();
        const CliRun r = cli({QStringLiteral("add"), file, QStringLiteral("--url"), QStringLiteral("u"),
                              QStringLiteral("--note"), QStringLiteral("danach %1").arg(round)});
        ASSERT_EQ(r.code, 0) << r.text();
        ++added;
        EXPECT_LT(timer.elapsed(), 20000) << "round " << round;
        const QStringList notes = comments(file);
        EXPECT_EQ(notes.first(), QStringLiteral("danach %1").arg(round));
        // A killed writer may or may not have saved its note, so only a lower bound is certain.
        // After the third round there are at least 3003 entries.
        EXPECT_GE(notes.size(), 3000 + added);
    }
    EXPECT_FALSE(QFile::exists(file + QStringLiteral(".lock")));
}

} // namespace
