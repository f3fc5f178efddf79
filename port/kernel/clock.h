// The layer's clocks: a monotonic one for schedules and the wall clock for
// the time of day, both real, or read from a source that a test puts in
// their place. The message queue reads them for timers and may move such a
// virtual clock forward to the next due timer instead of sleeping.
#pragma once

#include <cstdint>

#include <windows.h>

namespace port::clock {

uint64_t NowMs();  // monotonic milliseconds
uint64_t NowUs();  // monotonic microseconds

// The wall clock (CLOCK_REALTIME) in microseconds since 1970-01-01 UTC,
// with the monotonic reading taken just after it, so that a moment of the
// wall clock can be turned into a monotonic one.
struct Reading {
    int64_t wallUs;
    uint64_t monoUs;
};
Reading Now();

// How many times the wall clock has been set (date -s, an NTP step, a
// resume from suspend) since the program started, as far as the layer has
// been told: a changed count means the wall clock no longer runs where the
// monotonic one says it should.
uint64_t WallSteps();

// Ends the wait between messages as the wall clock reaches `wallUs`, on the
// real clock (a virtual one moves to the next timer by itself).
void WakeAt(int64_t wallUs);

// The local time now, as GetLocalTime gives it.
SYSTEMTIME LocalNow();
// The local time of a moment of the wall clock in the process's zone.
SYSTEMTIME ZonedLocal(int64_t wallUs);

bool IsVirtual();
void AdvanceTo(uint64_t ms);  // virtual clock only; never moves backwards

// A virtual clock, in place of the real ones while it is set: the readings,
// set counts and local time above come from it, and AdvanceTo moves it.
class Source {
  public:
    virtual Reading Now() const = 0;
    virtual uint64_t WallSteps() const = 0;
    virtual SYSTEMTIME LocalNow() const = 0;
    virtual void AdvanceTo(uint64_t ms) = 0;  // never moves backwards

  protected:
    ~Source() = default;  // the one who sets a source owns it
};

// One slot: null puts the real clocks back.
void SetSource(Source* source);

}  // namespace port::clock
