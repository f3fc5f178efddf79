// GetLastError / SetLastError: the calling thread's last error code. The
// program has one thread, so one value serves.
#include <windows.h>

namespace {
DWORD g_lastError = 0;
}

DWORD GetLastError(void) { return g_lastError; }
void SetLastError(DWORD code) { g_lastError = code; }
