#include "cli/cli.h"

namespace kestrova::cli {

int cmdEncrypt(CliContext& ctx, const QStringList&)
{
    return fail(ctx, QStringLiteral("the encrypt command is not available in this build yet"), 3);
}

} // namespace kestrova::cli
