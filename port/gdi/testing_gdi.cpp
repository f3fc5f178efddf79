// Test-facing GDI: the live objects and device contexts.
#include "gdi/objects.h"
#include "port/testing.h"

namespace port::testing {

size_t LiveGdiObjects() {
    size_t count = 0;
    gdi::Objects().ForEach([&](uintptr_t, const gdi::Object& o) { count += o.stock ? 0 : 1; });
    return count;
}

size_t LiveDcs() { return gdi::Dcs().Size(); }

}  // namespace port::testing
