#include "cli/cli.h"

namespace kestrova::cli {

int cmdExport(CliContext& ctx, const QStringList&)
{
    return fail(ctx, QStringLiteral("the export command is not available in this build yet"), 3);
}

} // namespace kestrova::cli
