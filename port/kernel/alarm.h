// One-shot alarms on the monotonic clock for the layer's own deadlines (a
// bus that is slow to answer, a connection to try again), each a timer
// descriptor that the display's wait watches, so a deadline costs no
// wakeup before it comes. Whoever opens an alarm keeps it for the life of
// the process.
#pragma once

#include <cstdint>

namespace port::clock {

// A new alarm whose `onRing` runs in the wait once it rings; -1 when no
// timer can be had. `onRing` is called with the alarm already spent.
int OpenAlarm(void (*onRing)());
// Rings `alarm` in `ms` milliseconds (0: at the next wait), replacing when
// it was set to ring before.
void RingIn(int alarm, uint64_t ms);
void Silence(int alarm);

}  // namespace port::clock
