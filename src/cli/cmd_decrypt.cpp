#include "cli/cli.h"

namespace kestrova::cli {

int cmdDecrypt(CliContext& ctx, const QStringList&)
{
    return fail(ctx, QStringLiteral("the decrypt command is not available in this build yet"), 3);
}

} // namespace kestrova::cli
