// Descriptors that the wait between messages watches: the display's
// connection, the session-end pipe, and whatever a part of the layer owns
// (a watch on the wall clock, a D-Bus connection). The owner adds its
// descriptor with the routine that reads it, and removes it before closing
// it. Both display backends wait here, so a source wakes the program
// whichever display it runs on.
#pragma once

namespace port::display {

using WakeHandler = void (*)();

// False when `fd` is negative or every slot is taken. Adding a descriptor
// that is already there replaces its handler.
bool AddWakeSource(int fd, WakeHandler onReadable);
void RemoveWakeSource(int fd);

// Waits up to timeoutMs (for ever when negative), or until the moment of
// the wall clock that clock::WakeAtWall asked for if that comes sooner, for
// a wake source to become readable (or to hang up), then calls the handler
// of each one that did.
void PollWithWakeSources(int timeoutMs);

}  // namespace port::display
