// Quorvane beside the classic X11 clock (xclock -analog -update 1, 50 x 50)
// under one Xvfb: for each, in turn, the time from exec to its window being
// mapped (seen by a watcher of MapNotify on the root), its resident memory
// after 5 s, and then over a stretch of ticking its own CPU time (from
// /proc/PID/schedstat), the X server's CPU time and its voluntary context
// switches (its wakeups). Each figure is the median of several runs, and the
// closing table gives Quorvane's figure over xclock's.
//
// Then all the clocks at once keep time for a while (timekeeping.cpp).
//
//   desk_clock_bench [--runs=5] [--seconds=60] [--timekeeping=600] [--wine-exe=Quorvane.exe]
//                    [--wine-prefix=DIR] [Google Benchmark flags]
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <poll.h>
#include <sstream>
#include <thread>

#include <X11/Xlib.h>
#include <benchmark/benchmark.h>

#include "timekeeping.h"
#include "x11/desktop.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

int g_runs = 5;
int g_seconds = 60;
x11test::Desktop* g_desktop = nullptr;
std::string g_home;

struct Figures {
    double mapMs, rssMb, cpuMsPerHour, serverMsPerHour, wakeupsPerSecond;
};
std::map<std::string, std::vector<Figures>> g_results;

// Sums a field over every thread of a process.
uint64_t SumOverThreads(pid_t pid, const std::function<uint64_t(const std::string& taskDir)>& field) {
    uint64_t sum = 0;
    std::error_code ec;
    for (auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec))
        sum += field(task.path().string());
    return sum;
}

uint64_t CpuNs(pid_t pid) {
    return SumOverThreads(pid, [](const std::string& dir) {
        std::ifstream in(dir + "/schedstat");
        uint64_t ns = 0;
        in >> ns;
        return ns;
    });
}

uint64_t StatusField(const std::string& file, const char* name) {
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(name, 0) == 0) return std::strtoull(line.c_str() + std::strlen(name), nullptr, 10);
    return 0;
}

uint64_t VoluntarySwitches(pid_t pid) {
    return SumOverThreads(pid, [](const std::string& dir) { return StatusField(dir + "/status", "voluntary_ctxt_switches:"); });
}

// Watches the root for the first top-level window to be mapped.
class MapWatcher {
public:
    explicit MapWatcher(const std::string& display) : dpy_(XOpenDisplay(display.c_str())) {
        if (dpy_ == nullptr) return;
        XSelectInput(dpy_, DefaultRootWindow(dpy_), SubstructureNotifyMask);
        XSync(dpy_, False);
    }
    ~MapWatcher() {
        if (dpy_ != nullptr) XCloseDisplay(dpy_);
    }
    // The moment of the first MapNotify of a managed (not override-redirect) window.
    std::optional<Clock::time_point> WaitForMap(std::chrono::milliseconds timeout) {
        auto deadline = Clock::now() + timeout;
        while (dpy_ != nullptr && Clock::now() < deadline) {
            while (XPending(dpy_) > 0) {
                XEvent event;
                XNextEvent(dpy_, &event);
                if (event.type == MapNotify && !event.xmap.override_redirect) return Clock::now();
            }
            pollfd p{ConnectionNumber(dpy_), POLLIN, 0};
            poll(&p, 1, 50);
        }
        return std::nullopt;
    }

private:
    Display* dpy_;
};

void RunClock(benchmark::State& state, const std::string& name, const std::vector<std::string>& argv) {
    std::vector<std::string> env = {"XDG_CONFIG_HOME=" + g_home + "/config", "PORT_RUNTIME_DIR=" + g_home + "/run"};
    for (auto _ : state) {
        MapWatcher watcher(g_desktop->Display());
        auto start = Clock::now();
        pid_t pid = g_desktop->Launch(argv, env, g_home + "/" + name + ".log");
        auto mapped = watcher.WaitForMap(10s);
        if (pid <= 0 || !mapped) {
            state.SkipWithError("the clock did not map its window");
            break;
        }
        std::this_thread::sleep_until(start + 5s);
        double rssMb = static_cast<double>(StatusField("/proc/" + std::to_string(pid) + "/status", "VmRSS:")) / 1024.0;
        uint64_t cpu0 = CpuNs(pid), server0 = CpuNs(g_desktop->ServerPid()), wake0 = VoluntarySwitches(pid);
        std::this_thread::sleep_for(std::chrono::seconds(g_seconds));
        uint64_t cpu1 = CpuNs(pid), server1 = CpuNs(g_desktop->ServerPid()), wake1 = VoluntarySwitches(pid);
        kill(pid, SIGTERM);
        g_desktop->WaitExit(pid, 10s);
        double perHour = 3600.0 / g_seconds / 1e6;  // ns over the stretch to ms per hour
        Figures f{std::chrono::duration<double, std::milli>(*mapped - start).count(), rssMb,
                  static_cast<double>(cpu1 - cpu0) * perHour, static_cast<double>(server1 - server0) * perHour,
                  static_cast<double>(wake1 - wake0) / g_seconds};
        g_results[name].push_back(f);
        state.SetIterationTime(f.mapMs / 1000.0);
        state.counters["map_ms"] = f.mapMs;
        state.counters["rss_MB"] = f.rssMb;
        state.counters["cpu_ms_per_h"] = f.cpuMsPerHour;
        state.counters["xserver_ms_per_h"] = f.serverMsPerHour;
        state.counters["wakeups_per_s"] = f.wakeupsPerSecond;
    }
}

void BM_Xclock(benchmark::State& state) {
    RunClock(state, "xclock", {"xclock", "-analog", "-update", "1", "-geometry", "50x50"});
}
void BM_Quorvane(benchmark::State& state) { RunClock(state, "quorvane", {QUORVANE_BINARY_DIR "/src/quorvane"}); }

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void PrintTable() {
    struct Row {
        const char* what;
        double Figures::*field;
        const char* format;
    } rows[] = {
        {"client CPU, ms per hour", &Figures::cpuMsPerHour, "%.0f"},
        {"X server CPU, ms per hour", &Figures::serverMsPerHour, "%.0f"},
        {"wakeups per second", &Figures::wakeupsPerSecond, "%.2f"},
        {"resident memory after 5 s, MB", &Figures::rssMb, "%.1f"},
        {"exec to mapped, ms", &Figures::mapMs, "%.1f"},
    };
    std::printf("\n| median of %d runs, %d s each | xclock | quorvane | quorvane / xclock |\n|---|---|---|---|\n", g_runs,
                g_seconds);
    for (const Row& row : rows) {
        auto median = [&](const char* name) {
            std::vector<double> values;
            for (const Figures& f : g_results[name]) values.push_back(f.*row.field);
            return Median(values);
        };
        double x = median("xclock"), q = median("quorvane");
        char a[32], b[32];
        std::snprintf(a, sizeof a, row.format, x);
        std::snprintf(b, sizeof b, row.format, q);
        std::printf("| %s | %s | %s | %.2f |\n", row.what, a, b, x > 0 ? q / x : 0.0);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> rest{argv[0]};
    timekeeping::Options timekeeping{600, QUORVANE_WIN32_EXE, QUORVANE_WINE_PREFIX};
    for (int i = 1; i < argc; ++i) {
        if (std::sscanf(argv[i], "--runs=%d", &g_runs) == 1 || std::sscanf(argv[i], "--seconds=%d", &g_seconds) == 1)
            continue;
        if (timekeeping::TakeOption(argv[i], timekeeping)) continue;
        rest.push_back(argv[i]);
    }
    g_runs = std::max(g_runs, 1);
    g_seconds = std::max(g_seconds, 1);
    char pattern[] = "/tmp/quorvane-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return 1;
    g_home = pattern;
    x11test::Desktop desktop;
    if (!desktop.Start(g_home, x11test::Desktop::Shell::ServerOnly)) {
        std::fprintf(stderr, "%s\n", desktop.Problem().c_str());
        return 1;
    }
    g_desktop = &desktop;
    for (auto* bench : {benchmark::RegisterBenchmark("xclock", BM_Xclock),
                        benchmark::RegisterBenchmark("quorvane", BM_Quorvane)})
        bench->Iterations(1)->Repetitions(g_runs)->UseManualTime()->Unit(benchmark::kMillisecond);
    int count = static_cast<int>(rest.size());
    benchmark::Initialize(&count, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintTable();
    if (timekeeping.seconds > 0) timekeeping::Run(desktop, g_home, timekeeping);
    desktop.Stop();
    std::filesystem::remove_all(g_home);
    return 0;
}
