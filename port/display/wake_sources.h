// Descriptors that the wait between messages watches beside the display's
// own: a part of the layer that owns one (a watch on the wall clock, a D-Bus
// connection) adds it with the routine that reads it, and removes it before
// closing it. Both display backends poll them, so a source wakes the program
// whichever display it runs on.
#pragma once

#include <cstddef>
#include <poll.h>

namespace port::display {

using WakeHandler = void (*)();

// False when `fd` is negative or every slot is taken. Adding a descriptor
// that is already there replaces its handler.
bool AddWakeSource(int fd, WakeHandler onReadable);
void RemoveWakeSource(int fd);

// Polls the caller's `own` descriptors and every wake source for up to
// timeoutMs (for ever when negative), or until the moment of the wall clock
// that clock::WakeAtWall asked for if that comes sooner, then calls the
// handler of each wake source that became readable. The caller reads
// `own[i].revents` as usual.
void PollWithWakeSources(pollfd* own, size_t ownCount, int timeoutMs);

}  // namespace port::display
