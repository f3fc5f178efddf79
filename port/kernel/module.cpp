// The program's module instance. The host has one module, the program, and
// gives it the handle that a 32-bit Windows executable gets: its image base.
#include "kernel/module.h"

#include <cstdint>

namespace port {

HINSTANCE ModuleInstance() {
    return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x400000));
}

}  // namespace port
