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

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
}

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

extern "C" {
void* malloc(size_t size) {
    Count();
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
    Count();
    return __libc_calloc(count, size);
}
void* realloc(void* p, size_t size) {
    Count();
    return __libc_realloc(p, size);
}
void* aligned_alloc(size_t alignment, size_t size) {
    Count();
    return __libc_memalign(alignment, size);
}
void* memalign(size_t alignment, size_t size) {
    Count();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size) {
    Count();
    void* p = __libc_memalign(alignment, size);
    if (p == nullptr) return 12;  // ENOMEM
    *out = p;
    return 0;
}
}
