// The watches on the wall clock and the zone file. A timer on CLOCK_REALTIME
// armed with TFD_TIMER_CANCEL_ON_SET is cancelled by the kernel whenever the
// clock is set, and on a resume; its read then fails with ECANCELED. The zone
// file is watched through inotify on its folder (a replacement is a rename
// onto the name, which a watch on the old file itself would not see), and on
// the folder of its target when the name is a link, as /etc/localtime is.
#include "kernel/wall_watch.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <sys/inotify.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <utility>

#include "display/wake_sources.h"

namespace port::clock {
namespace {

struct Watched {
    int wd = -1;
    std::string name;  // the entry of the watched folder that is the zone
};

struct State {
    bool started = false;
    int stepFd = -1;
    uint64_t steps = 0;
    int64_t wakeAt = -1;  // the moment the wait ends at, or -1
    int zoneFd = -1;
    std::array<Watched, 2> watched;
    uint64_t zoneReloads = 0;
} g_state;

// Only the cancellation matters: the expiry is put a year away, and moved on
// again should a year ever pass.
void ArmStepTimer() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    itimerspec when{};
    when.it_value.tv_sec = now.tv_sec + 366L * 24 * 3600;
    timerfd_settime(g_state.stepFd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &when, nullptr);
}

void OnStepTimer() {
    uint64_t expirations = 0;
    ssize_t n = read(g_state.stepFd, &expirations, sizeof expirations);
    if (n < 0 && errno == ECANCELED) ++g_state.steps;
    if (n == static_cast<ssize_t>(sizeof expirations) || (n < 0 && errno == ECANCELED))
        ArmStepTimer();
}

// The file the C library reads the zone from, or "" when TZ names none
// (empty, or a rule such as "CET-1CEST,M3.5.0,M10.5.0/3" that is no file).
std::string ZoneFile() {
    const char* tz = std::getenv("TZ");
    if (tz == nullptr) return "/etc/localtime";
    if (*tz == ':') ++tz;
    if (*tz == '\0') return "";
    if (*tz == '/') return tz;
    const char* dir = std::getenv("TZDIR");
    return std::string(dir != nullptr && *dir != '\0' ? dir : "/usr/share/zoneinfo") + "/" + tz;
}

void Watch(Watched& slot, const std::filesystem::path& file) {
    if (file.empty() || !file.has_filename()) return;
    std::filesystem::path folder = file.parent_path();
    if (folder.empty()) folder = ".";
    int wd = inotify_add_watch(g_state.zoneFd, folder.c_str(),
                               IN_CREATE | IN_MOVED_TO | IN_CLOSE_WRITE | IN_DELETE | IN_ONLYDIR);
    if (wd < 0) return;
    slot = Watched{wd, file.filename().string()};
}

void WatchZone() {
    for (Watched& w : g_state.watched) {
        // Two slots may share one folder (and so one watch descriptor).
        if (w.wd >= 0) inotify_rm_watch(g_state.zoneFd, w.wd);
        w = Watched{};
    }
    std::string file = ZoneFile();
    if (file.empty()) return;
    Watch(g_state.watched[0], file);
    std::error_code ec;
    if (std::filesystem::is_symlink(file, ec)) {
        auto target = std::filesystem::canonical(file, ec);
        if (!ec) Watch(g_state.watched[1], target);
    }
}

void OnZoneEvents() {
    alignas(inotify_event) std::array<char, 4096> buffer;
    bool changed = false;
    for (;;) {
        ssize_t n = read(g_state.zoneFd, buffer.data(), buffer.size());
        if (n <= 0) break;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if ((event->mask & IN_Q_OVERFLOW) != 0) changed = true;
            for (const Watched& w : g_state.watched)
                if (event->len > 0 && event->wd == w.wd && w.name == event->name) changed = true;
        }
    }
    if (!changed) return;
    ReloadZone();
    WatchZone();  // a link may now lead elsewhere
}

}  // namespace

void WatchWallClockAndZone() {
    if (g_state.started) return;
    g_state.started = true;
    g_state.stepFd = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (g_state.stepFd >= 0) {
        ArmStepTimer();
        display::AddWakeSource(g_state.stepFd, OnStepTimer);
    }
    g_state.zoneFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (g_state.zoneFd >= 0) {
        WatchZone();
        display::AddWakeSource(g_state.zoneFd, OnZoneEvents);
    }
}

uint64_t WallStepsSeen() {
    return g_state.steps;
}

void WakeAtWall(int64_t wallUs) {
    // The watch on sets must be there: it is what ends a wait that a set
    // has made wrong.
    WatchWallClockAndZone();
    if (wallUs > 0) g_state.wakeAt = wallUs;
}

int64_t TakeWallWakeUs() {
    int64_t moment = std::exchange(g_state.wakeAt, -1);
    if (moment < 0) return -1;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // Whole microseconds of the reading: the wait ends at the moment or just after.
    int64_t nowUs = static_cast<int64_t>(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
    return nowUs < moment ? moment - nowUs : 0;
}

void ReloadZone() {
    // Another name for a moment, then the zone's own: the C library reads a
    // zone file again only when the name it is given changes.
    const char* tz = std::getenv("TZ");
    std::string saved = tz != nullptr ? tz : "";
    setenv("TZ", "UTC0", 1);
    tzset();
    if (tz != nullptr)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    ++g_state.zoneReloads;
}

uint64_t ZoneReloads() {
    return g_state.zoneReloads;
}

}  // namespace port::clock
