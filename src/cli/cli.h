#pragma once
// kestrova-cli: the command-line companion of the app, on the same core.
#include "core/config/settings.h"

#include <QStringList>
#include <QTextStream>
#include <functional>
#include <stdexcept>

namespace kestrova::cli {

struct CliContext {
    // Loads the settings on first use (so that --help works with a broken config).
    std::function<const Settings&()> settings;
    QTextStream& out;
    QTextStream& err;
};

// Failure: one clear line on stderr, non-zero exit code.
int fail(CliContext& ctx, const QString& message, int code = 1);

// A failure thrown from deep inside a command; main() reports it with fail()
// and exits with its code (2 for wrong usage, 1 otherwise).
class CliError : public std::runtime_error {
public:
    explicit CliError(const QString& message, int code = 1)
        : std::runtime_error(message.toStdString()), message_(message), code_(code)
    {
    }
    const QString& message() const { return message_; }
    int code() const { return code_; }

private:
    QString message_;
    int code_;
};

// Each command gets the arguments after its name, global options removed.
// It handles --help itself.
int cmdEncrypt(CliContext& ctx, const QStringList& args);
int cmdDecrypt(CliContext& ctx, const QStringList& args);
int cmdShow(CliContext& ctx, const QStringList& args);
int cmdExport(CliContext& ctx, const QStringList& args);
int cmdAdd(CliContext& ctx, const QStringList& args);
int cmdQuote(CliContext& ctx, const QStringList& args);
int cmdAnchor(CliContext& ctx, const QStringList& args);
int cmdRemove(CliContext& ctx, const QStringList& args);
int cmdEdit(CliContext& ctx, const QStringList& args);
int cmdHistory(CliContext& ctx, const QStringList& args);
int cmdTrash(CliContext& ctx, const QStringList& args);
int cmdRestore(CliContext& ctx, const QStringList& args);
int cmdRename(CliContext& ctx, const QStringList& args);
int cmdPosts(CliContext& ctx, const QStringList& args);
int cmdPublish(CliContext& ctx, const QStringList& args);
int cmdSearch(CliContext& ctx, const QStringList& args);
int cmdPassphrase(CliContext& ctx, const QStringList& args);
int cmdSync(CliContext& ctx, const QStringList& args);
int cmdUnlink(CliContext& ctx, const QStringList& args);
int cmdImport(CliContext& ctx, const QStringList& args);
int cmdTags(CliContext& ctx, const QStringList& args);
int cmdTag(CliContext& ctx, const QStringList& args);

} // namespace kestrova::cli
