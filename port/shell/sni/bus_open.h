// Opening the private connection in a thread of its own: libdbus has no
// connect that does not wait, and a unix socket whose backlog is full, or a
// TCP host that never answers, holds a connect for as long as it likes.
// The connection comes back through a pipe that the display's wait watches.
#pragma once

#include <string>

#include <dbus/dbus.h>

namespace port::shell::sni {

// Starts opening `address`; `done` runs later in the wait, with the new
// connection (then the caller's, to close and unref) or null when it could
// not be opened. False, and nothing started, while an earlier attempt has
// not come back (never more than one waits in its connect) or when no
// thread can be had. Needs the library loaded and its threads initialised.
bool OpenInThread(const std::string& address, void (*done)(DBusConnection* bus));

}  // namespace port::shell::sni
