// What a long run must not pile up: the layer's live objects of every kind,
// and the process's resident memory and heap in use.
#pragma once

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <ostream>

#include "port/testing.h"

namespace support {

struct LiveObjects {
    size_t gdiObjects, dcs, windows, menus, timers, keyHandles, notifyIcons;
    bool operator==(const LiveObjects&) const = default;
};

inline LiveObjects CountLiveObjects() {
    return LiveObjects{port::testing::LiveGdiObjects(), port::testing::LiveDcs(),
                       port::testing::LiveWindows(),    port::testing::LiveMenus(),
                       port::testing::LiveTimers(),     port::testing::OpenKeyHandles(),
                       port::testing::NotifyIcons().size()};
}

inline std::ostream& operator<<(std::ostream& os, const LiveObjects& o) {
    return os << "GDI objects " << o.gdiObjects << ", DCs " << o.dcs << ", windows " << o.windows
              << ", menus " << o.menus << ", timers " << o.timers << ", key handles " << o.keyHandles
              << ", notification icons " << o.notifyIcons;
}

// Resident memory in bytes, from /proc/self/statm (its second field is in pages).
inline size_t ResidentBytes() {
    size_t pages = 0, resident = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) return 0;
    if (std::fscanf(statm, "%zu %zu", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// Bytes the allocator has handed out and not had back.
inline size_t HeapInUse() { return mallinfo2().uordblks; }

}  // namespace support
