#pragma once
// Waits for a condition while the event loop runs, testing it between short
// slices of event handling.
//
// QTest::qWaitFor (Qt 6.4) hands its whole remaining time to a single
// QCoreApplication::processEvents call, which keeps going as long as new
// events arrive. A busy web engine posts events all the time, so the
// condition is tested again only seconds after it came true. This bounds
// each slice instead; the timeout means the same.
#include <QDeadlineTimer>
#include <QTest>

#include <ctime>

namespace kestrova::test {

template <typename Predicate>
bool waitUntil(Predicate&& done, int timeoutMs = 5000)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(10);
    }
    return true;
}

// Waits until the clock of whole seconds has moved on, so that a stamp taken
// afterwards (a post's "modified" on the demo site) is later than every one
// taken before. It asks std::time, as the site does: that clock may run a few
// milliseconds behind QDateTime's.
inline bool waitForTheNextSecond()
{
    const std::time_t second = std::time(nullptr);
    return waitUntil([second]() { return std::time(nullptr) > second; }, 2000);
}

} // namespace kestrova::test
