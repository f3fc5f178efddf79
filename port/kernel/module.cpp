// The program's module instance. The host has one module, the program, and
// gives it the handle that a 32-bit Windows executable gets: its image base.
#include "port/testing.h"

namespace port::testing {

HINSTANCE Instance() { return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x400000)); }

}  // namespace port::testing
