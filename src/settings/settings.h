// The settings store: integer settings under the program's per-user key.
#ifndef QUORVANE_SETTINGS_H
#define QUORVANE_SETTINGS_H

#include <windows.h>

void OpenAppKey(const char* subPath);
HKEY OpenOrCreateKey(HKEY parent, const char* subKey);
int GetSettingInt(const char* section, const char* name, int defaultValue);
int SetSettingInt(const char* section, const char* name, int value);

#endif
