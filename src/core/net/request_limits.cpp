/*
 * Supplies size and time limits for requests, with the environment's times laid over the built-in
 * ones.
 */
#include "core/net/request_limits.h"

#include <QString>

namespace kestrova {
namespace {

constexpr qint64 kMiB = 1024 * 1024;

// Milliseconds from a number of seconds in the environment, or 0.
int environmentMs(const char* name)
{
    bool ok = false;
    const double seconds = qEnvironmentVariable(name).trimmed().toDouble(&ok);
    if (!ok || !(seconds > 0) || seconds > 3600)
        return 0;
    // "0.5" gives 500. A tiny value such as 0.0001 would round to 0, which the callers read as not
    // set, so 1 is the least.
    return qMax(1, qRound(seconds * 1000));
}

} // namespace

RequestLimits withEnvironmentTimes(RequestLimits limits)
{
    if (const int deadline = environmentMs("KESTROVA_NET_DEADLINE"))
        limits.deadlineMs = deadline;
    if (const int idle = environmentMs("KESTROVA_NET_IDLE"))
        limits.idleMs = idle;
    return limits;
}

RequestLimits siteRequestLimits()
{
    return withEnvironmentTimes({16 * kMiB, 60'000, 20'000});
}

RequestLimits checkRequestLimits()
{
    return withEnvironmentTimes({2 * kMiB, 15'000, 10'000});
}

} // namespace kestrova
