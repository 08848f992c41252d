#include "cli/cli.h"

namespace kestrova::cli {

int cmdShow(CliContext& ctx, const QStringList&)
{
    return fail(ctx, QStringLiteral("the show command is not available in this build yet"), 3);
}

} // namespace kestrova::cli
