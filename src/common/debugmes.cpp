// The debug message channel.
#include "debugmes.h"

#include <stdarg.h>
#include <windows.h>

// printf-style on purpose: callers hand it wvsprintfA's own formats.
void DebugMes(const char* format, ...)  // NOLINT(cert-dcl50-cpp)
{
    // wvsprintfA never writes more than 1,024 bytes, so the message is formatted
    // there first and cut to what the 256-byte line leaves room for.
    char szMes[1024];
    va_list args;
    va_start(args, format);
    wvsprintfA(szMes, format, args);
    va_end(args);

    char szLine[256];
    lstrcpyA(szLine, "DebugMes: ");
    int nPrefix = lstrlenA(szLine);
    int nRoom = (int)sizeof(szLine) - nPrefix - 3;  // "\r\n" and the terminator
    int nMes = lstrlenA(szMes);
    if (nMes > nRoom) {
        nMes = nRoom;
    }
    for (int i = 0; i < nMes; i++) {
        szLine[nPrefix + i] = szMes[i];
    }
    szLine[nPrefix + nMes] = '\0';
    lstrcatA(szLine, "\r\n");
    OutputDebugStringA(szLine);
}
