// The layer's clock: real, or virtual once a test sets the local time. The
// message queue reads it for timers and may move a virtual clock forward to
// the next due timer instead of sleeping.
#pragma once

#include <cstdint>

namespace port::clock {

uint64_t NowMs();  // monotonic milliseconds
bool IsVirtual();
void AdvanceTo(uint64_t ms);  // virtual clock only; never moves backwards

}  // namespace port::clock
