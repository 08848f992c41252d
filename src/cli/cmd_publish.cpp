#include "cli/cli.h"

namespace kestrova::cli {

int cmdPublish(CliContext& ctx, const QStringList&)
{
    return fail(ctx, QStringLiteral("the publish command is not available in this build yet"), 3);
}

} // namespace kestrova::cli
