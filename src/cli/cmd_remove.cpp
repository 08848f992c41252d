#include "cli/cli.h"

namespace kestrova::cli {

int cmdRemove(CliContext& ctx, const QStringList&)
{
    return fail(ctx, QStringLiteral("the remove command is not available in this build yet"), 3);
}

} // namespace kestrova::cli
