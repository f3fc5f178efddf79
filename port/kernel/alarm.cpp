// Alarms as CLOCK_MONOTONIC timer descriptors among the wait's wake sources.
#include "kernel/alarm.h"

#include <array>
#include <sys/timerfd.h>
#include <unistd.h>

#include "display/wake_sources.h"

namespace port::clock {
namespace {

// Wake handlers take no argument: each alarm has a slot and a trampoline.
constexpr int kMaxAlarms = 2;
struct Slot {
    int fd = -1;
    void (*onRing)() = nullptr;
};
std::array<Slot, kMaxAlarms> g_slots;

template <int N>
void Ring() {
    uint64_t expirations = 0;
    if (::read(g_slots[N].fd, &expirations, sizeof expirations) <= 0) return;
    if (g_slots[N].onRing != nullptr) g_slots[N].onRing();
}
constexpr std::array<display::WakeHandler, kMaxAlarms> kRing = {Ring<0>, Ring<1>};

}  // namespace

int OpenAlarm(void (*onRing)()) {
    for (int n = 0; n < kMaxAlarms; ++n) {
        if (g_slots[n].fd >= 0) continue;
        int fd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
        if (fd < 0) return -1;
        if (!display::AddWakeSource(fd, kRing[n])) {
            ::close(fd);
            return -1;
        }
        g_slots[n] = {fd, onRing};
        return fd;
    }
    return -1;
}

void RingIn(int alarm, uint64_t ms) {
    if (alarm < 0) return;
    // A zero it_value disarms: the soonest is a nanosecond.
    itimerspec when{};
    when.it_value.tv_sec = static_cast<time_t>(ms / 1000);
    when.it_value.tv_nsec = ms == 0 ? 1 : static_cast<long>(ms % 1000) * 1'000'000;
    timerfd_settime(alarm, 0, &when, nullptr);
}

void Silence(int alarm) {
    if (alarm < 0) return;
    itimerspec never{};
    timerfd_settime(alarm, 0, &never, nullptr);
}

}  // namespace port::clock
