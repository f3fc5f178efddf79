// Preloaded into a clock under the benchmark (LD_PRELOAD): counts the heap
// allocations the whole process makes (malloc and its kin, which operator
// new calls too) into a shared page, the file named by ALLOC_PROBE_FILE, so
// that the benchmark can read the count while the clock runs.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

std::atomic<uint64_t> g_early{0};  // counts until the page is mapped
std::atomic<uint64_t>* g_count = &g_early;

void Count() {
    g_count->fetch_add(1, std::memory_order_relaxed);
}

__attribute__((constructor)) void MapCounter() {
    const char* path = std::getenv("ALLOC_PROBE_FILE");
    if (path == nullptr) return;
    int fd = open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    if (ftruncate(fd, sizeof(uint64_t)) == 0) {
        void* page = mmap(nullptr, sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (page != MAP_FAILED) {
            auto* shared = static_cast<std::atomic<uint64_t>*>(page);
            shared->store(g_early.load());
            g_count = shared;
        }
    }
    close(fd);
}

}  // namespace

#include "support/counted_malloc.h"
