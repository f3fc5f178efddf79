// windows.h of our Win32 layer: the types, constants and prototypes that the
// program uses, nothing more. The real header is used on the Windows build.
#pragma once

#include "win32/base.h"
#include "win32/kernel.h"
#include "win32/gdi.h"
#include "win32/user.h"
#include "win32/registry.h"
