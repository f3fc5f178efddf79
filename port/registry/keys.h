// The key handles that the registry calls hand out, as far as the rest of
// the layer needs to know of them.
#pragma once

#include <cstddef>

namespace port::reg {

// Key handles open now (HKEY_CURRENT_USER is predefined and not counted).
size_t OpenKeyHandles();

}  // namespace port::reg
