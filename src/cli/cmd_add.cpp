#include "cli/cli.h"

namespace kestrova::cli {

int cmdAdd(CliContext& ctx, const QStringList&)
{
    return fail(ctx, QStringLiteral("the add command is not available in this build yet"), 3);
}

} // namespace kestrova::cli
