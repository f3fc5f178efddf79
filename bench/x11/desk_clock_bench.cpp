// Quorvane beside the classic X11 clock (xclock -analog -update 1, 50 x 50)
// under one Xvfb: for each, in turn, the time from exec to its window being
// mapped (seen by a watcher of MapNotify on the root), its resident memory
// after 5 s, and then over a stretch of ticking its own CPU time (from
// /proc/PID/schedstat), the X server's CPU time and its voluntary context
// switches (its wakeups). Each figure is the median of several runs, and the
// closing table gives Quorvane's figure over xclock's. Quorvane runs a second
// time scaled by a whole factor (PORT_SCALE, 100 x 100 at 2), and the table
// gives that beside its figures at 1.
//
//   desk_clock_bench [--runs=5] [--seconds=60] [--scale=2] [Google Benchmark flags]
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

#include "x11/desktop.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

int g_runs = 5;
int g_seconds = 60;
int g_scale = 2;  // 1: no scaled run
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

void RunClock(benchmark::State& state, const std::string& name,
              const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv = {}) {
    std::vector<std::string> env = {"XDG_CONFIG_HOME=" + g_home + "/config", "PORT_RUNTIME_DIR=" + g_home + "/run"};
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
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
void BM_QuorvaneScaled(benchmark::State& state) {
    RunClock(state, "quorvane_scaled", {QUORVANE_BINARY_DIR "/src/quorvane"},
             {"PORT_SCALE=" + std::to_string(g_scale)});
}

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
    bool scaled = !g_results["quorvane_scaled"].empty();
    std::printf("\n| median of %d runs, %d s each | xclock | quorvane | quorvane / xclock |",
                g_runs, g_seconds);
    if (scaled) std::printf(" quorvane at %d | at %d / at 1 |", g_scale, g_scale);
    std::printf("\n|---|---|---|---|%s\n", scaled ? "---|---|" : "");
    for (const Row& row : rows) {
        auto median = [&](const char* name) {
            std::vector<double> values;
            for (const Figures& f : g_results[name]) values.push_back(f.*row.field);
            return Median(values);
        };
        double x = median("xclock"), q = median("quorvane"), qs = median("quorvane_scaled");
        char a[32], b[32], c[32];
        std::snprintf(a, sizeof a, row.format, x);
        std::snprintf(b, sizeof b, row.format, q);
        std::snprintf(c, sizeof c, row.format, qs);
        std::printf("| %s | %s | %s | %.2f |", row.what, a, b, x > 0 ? q / x : 0.0);
        if (scaled) std::printf(" %s | %.2f |", c, q > 0 ? qs / q : 0.0);
        std::printf("\n");
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (std::sscanf(argv[i], "--runs=%d", &g_runs) == 1 ||
            std::sscanf(argv[i], "--seconds=%d", &g_seconds) == 1 ||
            std::sscanf(argv[i], "--scale=%d", &g_scale) == 1)
            continue;
        rest.push_back(argv[i]);
    }
    g_runs = std::max(g_runs, 1);
    g_seconds = std::max(g_seconds, 1);
    g_scale = std::clamp(g_scale, 1, 3);
    char pattern[] = "/tmp/quorvane-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return 1;
    g_home = pattern;
    x11test::Desktop desktop;
    if (!desktop.Start(g_home, x11test::Desktop::Shell::ServerOnly)) {
        std::fprintf(stderr, "%s\n", desktop.Problem().c_str());
        return 1;
    }
    g_desktop = &desktop;
    std::vector<benchmark::internal::Benchmark*> benches{
        benchmark::RegisterBenchmark("xclock", BM_Xclock),
        benchmark::RegisterBenchmark("quorvane", BM_Quorvane)};
    if (g_scale > 1)
        benches.push_back(benchmark::RegisterBenchmark("quorvane_scaled", BM_QuorvaneScaled));
    for (auto* bench : benches)
        bench->Iterations(1)->Repetitions(g_runs)->UseManualTime()->Unit(benchmark::kMillisecond);
    int count = static_cast<int>(rest.size());
    benchmark::Initialize(&count, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintTable();
    desktop.Stop();
    std::filesystem::remove_all(g_home);
    return 0;
}
