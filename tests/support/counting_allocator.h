// Counts heap allocations made by the process: every operator new, and
// (outside the sanitizers, which own malloc themselves) every malloc, calloc,
// realloc and aligned allocation, whoever makes it - the layer, libstdc++ or
// the C library. Link counting_allocator.cpp into a test to turn it on.
#pragma once

#include <cstddef>

namespace support {

// Allocations since the process began.
size_t AllocationCount();
// Whether C allocations (malloc and its kin) are counted as well as operator new.
bool CountsMalloc();

}  // namespace support
