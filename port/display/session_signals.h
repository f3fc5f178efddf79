// Session end from outside: SIGTERM, SIGHUP and SIGINT (a logout, a service
// manager stopping the session, Ctrl+C in a terminal) are turned into the session-end query, as Windows
// asks before logoff. The handler only writes to a pipe, whose read end is a
// wake source of the display's wait.
#pragma once

namespace port::display {

void InstallSessionSignals();
// True, once per signal received, after draining the pipe.
bool TakeSessionSignal();

}  // namespace port::display
