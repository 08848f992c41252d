/*
 * Renames a notes file by encrypting its notes again, because the password follows from the file
 * name. cmdRename opens OLD, writes a copy under the new name into a temporary folder, reads it
 * back, moves it into place, reads it again and then deletes OLD. That order matters: until the
 * last step OLD still holds the notes, so a failure at an earlier step cannot lose them.
 */
#include "cli/cli.h"
#include "cli/notes_io.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace kestrova::cli {

namespace {
const char* kRenameUsage =
    "Usage: kestrova-cli rename [--force] OLD NEW\n"
    "\n"
    "Gives the notes file OLD the name NEW. Since a notes file's password is its\n"
    "name, the notes are decrypted with OLD's name and encrypted afresh with\n"
    "NEW's name. NEW is written atomically and read back; OLD is removed only\n"
    "after NEW has decrypted to the same document. A file with a passphrase keeps\n"
    "it.\n"
    "\n"
    "Refused: when OLD cannot be read or decrypted, when OLD and NEW are the\n"
    "same file, and when NEW exists (unless --force, which replaces it).\n"
    "\n"
    "  --force   replace an existing NEW\n";

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Whether both paths name one existing file (also through links).
bool sameFile(const QString& a, const QString& b)
{
    struct stat sa {};
    struct stat sb {};
    // A path that stat cannot resolve gives false, so a missing OLD passes this test and is left
    // to the opening step.
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 || ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    // Inode numbers repeat across file systems, so the device has to match as well.
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Moves from onto to in one step; without replace, an existing `to` stays and
// the move fails with EEXIST.
bool moveFile(const QString& from, const QString& to, bool replace, int* error)
{
    const QByteArray f = QFile::encodeName(from);
    const QByteArray t = QFile::encodeName(to);
    int rc = 0;
    if (replace) {
        rc = std::rename(f.constData(), t.constData());
    } else {
        // The kernel tests for an existing target and renames in one step, so a file created by
        // another program in the meantime is not overwritten.
        rc = ::renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE);
        if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // A file system without RENAME_NOREPLACE: a hard link cannot replace either.
            rc = ::link(f.constData(), t.constData());
            // rc keeps the result of link: once the new name exists, the move counts as done even
            // if the old name cannot be unlinked.
            if (rc == 0)
                ::unlink(f.constData());
        }
    }
    *error = rc == 0 ? 0 : errno;
    return rc == 0;
}
} // namespace

int cmdRename(CliContext& ctx, const QStringList& args)
{
    const QString command = QStringLiteral("rename");
    const ParsedArgs parsed = parseArgs(command, args, {}, {"--force"});
    if (parsed.help) {
        ctx.out << kRenameUsage;
        return 0;
    }
    expectPositional(command, parsed, 2, QStringLiteral("OLD and NEW"));
    const QString oldPath = parsed.positional[0];
    const QString newPath = parsed.positional[1];
    const bool force = parsed.has(QStringLiteral("--force"));
    // The results are dropped; a path that passwordOf rejects stops the command before any file is
    // opened.
    passwordOf(oldPath);
    passwordOf(newPath);

    const QFileInfo newInfo(newPath);
    if (newInfo.exists()) {
        // Tested ahead of --force, because with one path given twice the final removal of OLD
        // would delete the file just written.
        if (sameFile(oldPath, newPath))
            throw CliError(QStringLiteral("%1 and %2 are the same file").arg(oldPath, newPath));
        if (newInfo.isDir())
            throw CliError(QStringLiteral("%1 is a folder").arg(newPath));
        if (!force)
            throw CliError(QStringLiteral("%1 exists already (--force replaces it)").arg(newPath));
    }

    const std::unique_ptr<NotesStore> store = openNotes(ctx, oldPath, IfMissing::Fail);
    const QString document = store->document();

    // Encrypt under the new name into a file of that name in a temporary
    // folder beside NEW and check it there, so that a bad write never
    // replaces anything.
    const QTemporaryDir temporary(QDir(newInfo.absolutePath()).filePath(QStringLiteral(".%1.XXXXXX").arg(newInfo.fileName())));
    if (!temporary.isValid())
        throw CliError(QStringLiteral("%1: cannot write the file: %2").arg(newPath, temporary.errorString()));
    // The file needs NEW's own name already here: its password comes from that name, so a copy
    // saved under another name would no longer decrypt after the move.
    const QString temporaryPath = temporary.filePath(newInfo.fileName());

    const NotesStore::Outcome saved =
        runAndWait([&](NotesStore::Done done) { store->saveAs(temporaryPath, std::move(done)); });
    if (!saved.ok)
        throw CliError(QStringLiteral("%1: %2").arg(newPath, saved.error));
    // The comparison covers the whole document text. A throw here leaves NEW and OLD untouched,
    // and the temporary folder is deleted by its destructor.
    if (readBack(ctx, temporaryPath, store->passphrase()) != document)
        throw CliError(QStringLiteral("%1: the re-encrypted notes did not read back; nothing was changed").arg(newPath));

    int error = 0;
    // The temporary folder lies beside NEW because a rename cannot cross file systems.
    if (!moveFile(temporaryPath, newPath, force, &error)) {
        // Reached when NEW appeared after the earlier check, or when it is a dangling link, which
        // exists() reports as absent.
        if (error == EEXIST)
            throw CliError(QStringLiteral("%1 exists already (--force replaces it)").arg(newPath));
        throw CliError(QStringLiteral("%1: cannot write the file: %2").arg(newPath, errnoText(error)));
    }
    if (readBack(ctx, newPath, store->passphrase()) != document)
        throw CliError(QStringLiteral("%1 does not read back as the notes of %2; %2 was kept").arg(newPath, oldPath));

    // Both comparisons have succeeded by now. If the removal fails, the notes exist under both
    // names and the message says so.
    QFile oldFile(oldPath);
    if (!oldFile.remove())
        throw CliError(QStringLiteral("%1 was written, but %2 could not be removed: %3")
                           .arg(newPath, oldPath, oldFile.errorString()));
    ctx.out << "Renamed " << oldPath << " to " << newPath << ".\n";
    return 0;
}

} // namespace kestrova::cli
