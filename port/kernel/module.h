// The program's module: the one instance handle the host gives it, which
// WinMain receives and the resource calls recognise.
#pragma once

#include <windows.h>

namespace port {

HINSTANCE ModuleInstance();

}  // namespace port
