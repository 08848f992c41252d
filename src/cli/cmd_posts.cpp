#include "cli/cli.h"

namespace kestrova::cli {

int cmdPosts(CliContext& ctx, const QStringList&)
{
    return fail(ctx, QStringLiteral("the posts command is not available in this build yet"), 3);
}

} // namespace kestrova::cli
