// DebugMes: the program's only log, one line on the debugger output stream.
#ifndef QUORVANE_DEBUGMES_H
#define QUORVANE_DEBUGMES_H

// Writes "DebugMes: " + the formatted message + "\r\n", at most 256 bytes
// in all; a longer message is cut to fit. Cannot fail.
void DebugMes(const char* format, ...);

#endif
