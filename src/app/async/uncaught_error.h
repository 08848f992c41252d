#pragma once
// The one debug log line for an error that an operation of the state catches
// instead of letting it escape: "Uncaught error in <operation>: <error>".
// The error text never holds a secret (callers pass reasons, not inputs).
#include "core/config/debug_log.h"

#include <QString>

namespace kestrova {

inline void reportUncaught(const QString& operation, const QString& error)
{
    debugLog(QStringLiteral("Uncaught error in %1: %2").arg(operation, error));
}

} // namespace kestrova
