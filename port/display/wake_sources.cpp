// The wake sources: a small fixed table, so that the wait allocates nothing.
#include "display/wake_sources.h"

#include <array>
#include <cstdint>
#include <ctime>

#include "kernel/wall_watch.h"

namespace port::display {
namespace {

struct Source {
    int fd = -1;
    WakeHandler onReadable = nullptr;
};

constexpr size_t kMaxSources = 8;
constexpr size_t kMaxOwn = 4;
std::array<Source, kMaxSources> g_sources;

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
    *free = Source{fd, onReadable};
    return true;
}

void RemoveWakeSource(int fd) {
    for (Source& s : g_sources)
        if (s.fd == fd) s = Source{};
}

void PollWithWakeSources(pollfd* own, size_t ownCount, int timeoutMs) {
    std::array<pollfd, kMaxOwn + kMaxSources> fds{};
    std::array<Source, kMaxSources> polled{};
    size_t count = 0;
    for (size_t i = 0; i < ownCount && i < kMaxOwn; ++i) fds[count++] = own[i];
    size_t first = count;
    size_t sources = 0;
    for (const Source& s : g_sources) {
        if (s.fd < 0) continue;
        polled[sources++] = s;
        fds[count++] = pollfd{s.fd, POLLIN, 0};
    }
    // A wake asked at a moment of the wall clock shortens the wait to it, to
    // the microsecond.
    int64_t timeoutUs = timeoutMs < 0 ? -1 : int64_t{timeoutMs} * 1000;
    if (int64_t wake = clock::TakeWallWakeUs(); wake >= 0 && (timeoutUs < 0 || wake < timeoutUs))
        timeoutUs = wake;
    timespec timeout{static_cast<time_t>(timeoutUs / 1'000'000), static_cast<long>(timeoutUs % 1'000'000) * 1000};
    int ready = ::ppoll(fds.data(), static_cast<nfds_t>(count), timeoutUs < 0 ? nullptr : &timeout, nullptr);
    for (size_t i = 0; i < ownCount && i < kMaxOwn; ++i)
        own[i].revents = ready > 0 ? fds[i].revents : short{0};
    if (ready <= 0) return;
    // A handler may add or remove sources: it runs from the copy taken above.
    for (size_t i = 0; i < sources; ++i)
        if (fds[first + i].revents != 0) polled[i].onReadable();
}

}  // namespace port::display
