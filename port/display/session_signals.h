// Session end from outside: SIGTERM, SIGHUP and SIGINT (a logout, a service
// manager stopping the session, Ctrl+C in a terminal) are turned into the session-end query, as Windows
// asks before logoff. The handler only writes to a pipe, whose read end is a
// wake source of the display's wait.
#pragma once

namespace port::display {

void InstallSessionSignals();
// Drains the pipe and, if a signal came, queues the session-end query (once
// for all that came). The pipe's wake handler; the pipe is read only when it
// has something, so a tick costs no extra call.
void TakeSessionSignals();

}  // namespace port::display
