// The settings store: integer settings kept as REG_DWORD values under the
// program's key, HKEY_CURRENT_USER\Software\<sub-path>, one subkey a section.
//
// OpenAppKey opens (or creates) the program's key once, at start-up, and
// keeps it in g_hkeyApp until the process ends. Reads and writes open the
// section's subkey (creating it when missing) and close it again. A read
// that cannot be served gives its default; a failed write gives 0.
#ifndef QUORVANE_SETTINGS_H
#define QUORVANE_SETTINGS_H

#include <windows.h>

// Opens or creates "Software\" + szSubPath under HKEY_CURRENT_USER into
// g_hkeyApp, which stays null on failure. szSubPath holds at most 250
// characters (the key path must fit MAX_PATH); a longer one is refused.
void OpenAppKey(const char* szSubPath);

// Opens or creates szSubKey under hkeyParent; null on failure. The caller
// closes the key it gets.
HKEY OpenOrCreateKey(HKEY hkeyParent, const char* szSubKey);

// The value szName of section szSection, or nDefault.
int GetSettingInt(const char* szSection, const char* szName, int nDefault);

// Stores nValue as the REG_DWORD value szName of section szSection: 1 when
// stored, 0 otherwise.
int SetSettingInt(const char* szSection, const char* szName, int nValue);

#endif
