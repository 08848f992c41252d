#include "cli/cli.h"

namespace kestrova::cli {

int cmdRename(CliContext& ctx, const QStringList&)
{
    return fail(ctx, QStringLiteral("the rename command is not available in this build yet"), 3);
}

} // namespace kestrova::cli
