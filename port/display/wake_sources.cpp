// The wake sources: a small fixed table, so that the wait allocates nothing.
// They are gathered in one epoll set, so that a wait watches one descriptor
// however many sources there are (each one a wait would poll costs the tick
// a little). A descriptor that epoll takes no part in, or a system without
// epoll, is polled beside the set as it is.
#include "display/wake_sources.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <poll.h>
#include <sys/epoll.h>

#include "kernel/wall_watch.h"

namespace port::display {
namespace {

struct Source {
    int fd = -1;
    WakeHandler onReadable = nullptr;
    uint32_t generation = 0;  // tells a slot's sources apart across removals
    bool inSet = false;       // watched through the epoll set, not polled itself
};

constexpr size_t kMaxSources = 8;
std::array<Source, kMaxSources> g_sources;
uint32_t g_generations = 0;
int g_set = -1;  // the epoll set; -2 once it could not be made
bool g_waitInSet = true;  // false where the kernel lacks epoll_pwait2

int Set() {
    if (g_set == -1) {
        g_set = ::epoll_create1(EPOLL_CLOEXEC);
        if (g_set < 0) g_set = -2;
    }
    return g_set;
}

uint64_t Tag(size_t slot) {
    return uint64_t{g_sources[slot].generation} << 32 | slot;
}

// Calls the handler of the source an event was tagged with, if it is still
// the one in that slot: a handler may remove or replace other sources.
void Dispatch(uint64_t tag) {
    size_t slot = tag & 0xFFFF'FFFFu;
    if (slot < kMaxSources && g_sources[slot].fd >= 0 && Tag(slot) == tag)
        g_sources[slot].onReadable();
}

void DispatchSet(const epoll_event* events, int count) {
    for (int i = 0; i < count; ++i) Dispatch(events[i].data.u64);
}

}  // namespace

bool AddWakeSource(int fd, WakeHandler onReadable) {
    if (fd < 0 || onReadable == nullptr) return false;
    Source* free = nullptr;
    for (Source& s : g_sources) {
        if (s.fd == fd) {
            s.onReadable = onReadable;
            return true;
        }
        if (s.fd < 0 && free == nullptr) free = &s;
    }
    if (free == nullptr) return false;
    size_t slot = static_cast<size_t>(free - g_sources.data());
    *free = Source{fd, onReadable, ++g_generations, false};
    if (int set = Set(); set >= 0) {
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.u64 = Tag(slot);
        free->inSet = ::epoll_ctl(set, EPOLL_CTL_ADD, fd, &event) == 0;
    }
    return true;
}

void RemoveWakeSource(int fd) {
    for (Source& s : g_sources) {
        if (s.fd != fd) continue;
        if (s.inSet) ::epoll_ctl(g_set, EPOLL_CTL_DEL, fd, nullptr);
        s = Source{};
    }
}

void PollWithWakeSources(int timeoutMs) {
    // A wake asked at a moment of the wall clock shortens the wait to it, to
    // the microsecond.
    int64_t timeoutUs = timeoutMs < 0 ? -1 : int64_t{timeoutMs} * 1000;
    if (int64_t wake = clock::TakeWallWakeUs(); wake >= 0 && (timeoutUs < 0 || wake < timeoutUs))
        timeoutUs = wake;
    timespec timeout{static_cast<time_t>(timeoutUs / 1'000'000),
                     static_cast<long>(timeoutUs % 1'000'000) * 1000};
    const timespec* until = timeoutUs < 0 ? nullptr : &timeout;

    std::array<pollfd, kMaxSources + 1> fds{};
    std::array<uint64_t, kMaxSources> polledTags{};
    size_t count = 0;
    bool anyInSet = false;
    for (size_t slot = 0; slot < kMaxSources; ++slot) {
        const Source& s = g_sources[slot];
        if (s.fd < 0) continue;
        if (s.inSet) {
            anyInSet = true;
            continue;
        }
        polledTags[count] = Tag(slot);
        fds[count++] = pollfd{s.fd, POLLIN, 0};
    }

    std::array<epoll_event, kMaxSources> events{};
    // The usual case: everything is in the set, and one call waits on it and
    // says what became readable.
    if (anyInSet && count == 0 && g_waitInSet) {
        int ready = ::epoll_pwait2(g_set, events.data(), kMaxSources, until, nullptr);
        if (ready >= 0 || errno != ENOSYS) {
            DispatchSet(events.data(), ready);
            return;
        }
        g_waitInSet = false;
    }
    size_t setIndex = count;
    if (anyInSet) fds[count++] = pollfd{g_set, POLLIN, 0};
    if (::ppoll(fds.data(), static_cast<nfds_t>(count), until, nullptr) <= 0) return;
    for (size_t i = 0; i < setIndex; ++i)
        if (fds[i].revents != 0) Dispatch(polledTags[i]);
    if (anyInSet && fds[setIndex].revents != 0)
        DispatchSet(events.data(), ::epoll_wait(g_set, events.data(), kMaxSources, 0));
}

}  // namespace port::display
