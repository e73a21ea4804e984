#pragma once

#include "UnhinderedTimer.h"

// A time limit counted in the time the process could run (UnhinderedTimer), which also passes at ten
// times the limit on the wall clock, however busy the machine. Reading how long each thread waited
// for a processor opens a file per thread, too costly for every turn of a wait: the counted time
// never grows faster than the wall clock, so the counters are read only once the wall clock says
// the limit could have passed (at the limit, and then when what was left at the last reading is
// used up).
class UnhinderedDeadline
{
public:
    explicit UnhinderedDeadline(qint64 limitMs, UnhinderedTimer timer = UnhinderedTimer());

    // Whether more than the limit has passed.
    bool hasPassed();
    // How long on the wall clock the limit surely stands: a wait may sleep that long before it asks
    // hasPassed() again. 0 once it is time to ask.
    qint64 msUntilItCouldPass() const;

    // The counted time at the last reading of the counters, and the wall time since the start; for
    // a message that says which of the two ran out.
    qint64 countedMs() const { return m_countedMs; }
    qint64 wallMs() const { return m_timer.wallMs(); }

private:
    UnhinderedTimer m_timer;
    qint64 m_limitMs;
    // The wall time at which the counted time could first exceed the limit.
    qint64 m_nextReadingWallMs;
    qint64 m_countedMs = 0;
};
