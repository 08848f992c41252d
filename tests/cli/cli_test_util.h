#pragma once
// Runs the built kestrova-cli as a child process in a clean environment (HOME
// and XDG_CONFIG_HOME in a temporary folder, plus what a test sets) and
// prepares notes files for it.
#include "core/notes/notes_document_data.h"
#include "core/notesfile/notes_file.h"
#include "support/notes_file_fixture.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace kestrova::test {

struct CliRun {
    int code = -1;
    QByteArray out;
    QByteArray err;

    std::string text() const { return "stdout: " + out.toStdString() + "\nstderr: " + err.toStdString(); }
};

class CliTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }

    // `input` goes to the child's standard input; `childSetup` runs in the
    // child before it starts the program (e.g. to set resource limits).
    CliRun cli(const QStringList& args, const QByteArray& input = {},
               const std::function<void()>& childSetup = {}) const
    {
        QProcessEnvironment env = extraEnv;
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/.config"));
        QProcess p;
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(dir.path());
        if (childSetup)
            p.setChildProcessModifier(childSetup);
        p.start(QStringLiteral(KESTROVA_CLI_BIN), args);
        CliRun r;
        if (!p.waitForStarted(10000)) {
            ADD_FAILURE() << "kestrova-cli did not start";
            return r;
        }
        p.write(input);
        p.closeWriteChannel();
        if (!p.waitForFinished(60000)) {
            ADD_FAILURE() << "kestrova-cli did not finish";
            p.kill();
            p.waitForFinished();
            return r;
        }
        r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = p.readAllStandardOutput();
        r.err = p.readAllStandardError();
        return r;
    }

    static QByteArray read(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }

    static void write(const QString& file, const QByteArray& bytes)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    static Settings defaultTexts()
    {
        Settings s;
        s.keyTextPrefix = QString::fromLatin1(kDefaultKeyTextPrefix);
        s.keyTextSuffix = QString::fromLatin1(kDefaultKeyTextSuffix);
        return s;
    }

    // Writes `document` as a notes file under the name of `file`, as the app would.
    static void writeNotes(const QString& file, const QString& document)
    {
        const SaveResult r =
            saveNotesFile(file, keyText(defaultTexts(), QFileInfo(file).fileName()), document);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
    }

    // The document of a notes file, read under its own name.
    static QString readNotes(const QString& file)
    {
        const LoadResult r = loadNotesFile(file, keyText(defaultTexts(), QFileInfo(file).fileName()));
        EXPECT_EQ(r.status, LoadResult::Loaded) << file.toStdString() << ": " << r.error.toStdString();
        return r.document;
    }
    // The entries' part of the document of `file`, without the trash and
    // histories kept beside them.
    static QString readEntriesText(const QString& file) { return readNotesDocumentData(readNotes(file)).body.view().toString(); }

    QStringList filesInDir() const { return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); }

    // A failure: non-zero code, nothing on stdout, one line on stderr.
    static void expectOneLineFailure(const CliRun& r, const char* fragment, const std::string& what)
    {
        EXPECT_NE(r.code, 0) << what;
        EXPECT_TRUE(r.out.isEmpty()) << what << ": " << r.text();
        EXPECT_TRUE(r.err.startsWith("kestrova-cli: ")) << what << ": " << r.text();
        EXPECT_EQ(r.err.count('\n'), 1) << what << ": " << r.text();
        EXPECT_TRUE(r.err.contains(fragment)) << what << ": " << r.text();
    }

    QTemporaryDir home;
    QTemporaryDir dir;
    QProcessEnvironment extraEnv;
};

} // namespace kestrova::test
