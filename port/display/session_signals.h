// Session end from outside: SIGTERM, SIGHUP and SIGINT (a logout, a service
// manager stopping the session, Ctrl+C in a terminal) are turned into the session-end query, as Windows
// asks before logoff. The handler only writes to a pipe; the display's wait
// watches the pipe's read end.
#pragma once

namespace port::display {

void InstallSessionSignals();
int SessionSignalFd();  // -1 until installed
// True, once per signal received, after draining the pipe.
bool TakeSessionSignal();

}  // namespace port::display
