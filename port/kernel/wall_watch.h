// What the kernel tells of the wall clock and the time zone: a set clock (or
// a resume from suspend) and a replaced zone file, both watched through
// descriptors that the wait between messages polls, so nothing is read per
// tick and nothing polls on a timer; and a wake at a moment of the wall
// clock, for timers that keep to its seconds.
#pragma once

#include <cstdint>

namespace port::clock {

// Starts both watches the first time; later calls cost a test of a flag.
// The descriptors stay open for the life of the process.
void WatchWallClockAndZone();

// How many times the kernel has reported the wall clock set.
uint64_t WallStepsSeen();

// Ends the next wait between messages when the wall clock reaches `wallUs`
// (microseconds since 1970), to the microsecond rather than to poll's
// millisecond. A later call before that wait replaces the moment.
void WakeAtWall(int64_t wallUs);

// For the wait: the microseconds until the moment asked (0 once it has
// come), or -1 when none is asked; the request is then spent. The wait is a
// relative one on the monotonic clock: between sets the wall clock runs at
// its rate, and a set ends the wait through the watch.
int64_t TakeWallWakeUs();

// Makes the C library read the zone that TZ (or /etc/localtime) names
// again: it keeps the rules it read first for as long as the name is the same.
void ReloadZone();
// How many times the zone has been read again: what was worked out from the
// zone before is out of date once this changes.
uint64_t ZoneReloads();

}  // namespace port::clock
