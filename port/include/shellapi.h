// shellapi.h of our Win32 layer: the notification-area icon.
#pragma once

#include "windows.h"
#include "win32/shell.h"
