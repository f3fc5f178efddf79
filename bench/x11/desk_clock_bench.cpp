// Quorvane beside the classic X11 clock (xclock -analog -update 1, 50 x 50)
// and beside the floor of a clock (floor_clock: a window that wakes once a
// second and puts one 50 x 50 image, through the connection and through
// MIT-SHM) under one Xvfb: for each, in turn, the time from exec to its
// window being mapped (seen by a watcher of MapNotify on the root), its
// resident memory after 5 s, and then over a stretch of ticking its own CPU
// time (from /proc/PID/schedstat), the X server's CPU time, its voluntary
// context switches (its wakeups) and its heap allocations (counted by
// alloc_probe, preloaded into every client alike). Each figure is the median
// of several runs, and the closing table gives Quorvane's figure over
// xclock's and over the floor's. A last stretch runs all four at once, so
// that their client CPU is also compared under one and the same load.
// Quorvane runs a second time scaled by a whole factor (PORT_SCALE, 100 x 100
// at 2), and the table gives that beside its figures at 1.
//
// Then all the clocks at once keep time for a while (timekeeping.cpp).
//
//   desk_clock_bench [--runs=5] [--seconds=60] [--scale=2] [--quorvane=PATH] [--baseline=PATH]
//                    [--timekeeping=600] [--wine-exe=Quorvane.exe] [--wine-prefix=DIR]
//                    [Google Benchmark flags]
//
// --scale=1 leaves the scaled run out; --timekeeping=0 the timekeeping.
//
// --baseline adds another build of the clock (an earlier one, say) as a
// fifth client, measured the same way in the same run.
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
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
std::string g_quorvane = QUORVANE_BINARY_DIR "/src/quorvane";
std::string g_baseline;
int g_scale = 2;  // 1: no scaled run
x11test::Desktop* g_desktop = nullptr;
std::string g_home;

struct Figures {
    double mapMs, rssMb, cpuMsPerHour, serverMsPerHour, wakeupsPerSecond, allocationsPerSecond;
};
std::map<std::string, std::vector<Figures>> g_results;

// Sums a field over every thread of a process.
uint64_t SumOverThreads(pid_t pid,
                        const std::function<uint64_t(const std::string& taskDir)>& field) {
    uint64_t sum = 0;
    std::error_code ec;
    for (auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec))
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
        if (line.rfind(name, 0) == 0)
            return std::strtoull(line.c_str() + std::strlen(name), nullptr, 10);
    return 0;
}

uint64_t VoluntarySwitches(pid_t pid) {
    return SumOverThreads(pid, [](const std::string& dir) {
        return StatusField(dir + "/status", "voluntary_ctxt_switches:");
    });
}

// The count that alloc_probe keeps in `file`.
uint64_t Allocations(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    uint64_t count = 0;
    in.read(reinterpret_cast<char*>(&count), sizeof count);
    return count;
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

struct ClockProgram {
    std::string name;
    std::vector<std::string> argv;
    std::vector<std::string> env;  // beside the settings folder and the probe
};

void RunClock(benchmark::State& state, const ClockProgram& clock) {
    const std::string& name = clock.name;
    const std::vector<std::string>& argv = clock.argv;
    std::string probe = g_home + "/" + name + ".allocations";
    std::vector<std::string> env = {"XDG_CONFIG_HOME=" + g_home + "/config",
                                    "PORT_RUNTIME_DIR=" + g_home + "/run",
                                    "LD_PRELOAD=" ALLOC_PROBE_LIBRARY, "ALLOC_PROBE_FILE=" + probe};
    env.insert(env.end(), clock.env.begin(), clock.env.end());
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
        double rssMb =
            static_cast<double>(StatusField("/proc/" + std::to_string(pid) + "/status", "VmRSS:")) /
            1024.0;
        uint64_t cpu0 = CpuNs(pid), server0 = CpuNs(g_desktop->ServerPid()),
                 wake0 = VoluntarySwitches(pid), alloc0 = Allocations(probe);
        std::this_thread::sleep_for(std::chrono::seconds(g_seconds));
        uint64_t cpu1 = CpuNs(pid), server1 = CpuNs(g_desktop->ServerPid()),
                 wake1 = VoluntarySwitches(pid), alloc1 = Allocations(probe);
        kill(pid, SIGTERM);
        g_desktop->WaitExit(pid, 10s);
        double perHour = 3600.0 / g_seconds / 1e6;  // ns over the stretch to ms per hour
        Figures f{std::chrono::duration<double, std::milli>(*mapped - start).count(),
                  rssMb,
                  static_cast<double>(cpu1 - cpu0) * perHour,
                  static_cast<double>(server1 - server0) * perHour,
                  static_cast<double>(wake1 - wake0) / g_seconds,
                  static_cast<double>(alloc1 - alloc0) / g_seconds};
        g_results[name].push_back(f);
        state.SetIterationTime(f.mapMs / 1000.0);
        state.counters["map_ms"] = f.mapMs;
        state.counters["rss_MB"] = f.rssMb;
        state.counters["cpu_ms_per_h"] = f.cpuMsPerHour;
        state.counters["xserver_ms_per_h"] = f.serverMsPerHour;
        state.counters["wakeups_per_s"] = f.wakeupsPerSecond;
        state.counters["allocs_per_s"] = f.allocationsPerSecond;
    }
}

const std::vector<ClockProgram>& Clocks() {
    static const std::vector<ClockProgram> clocks = [] {
        std::vector<ClockProgram> all = {
            {"xclock", {"xclock", "-analog", "-update", "1", "-geometry", "50x50"}, {}},
            {"floor", {FLOOR_CLOCK_BINARY}, {}},
            {"floor-shm", {FLOOR_CLOCK_BINARY, "--shm"}, {}},
            {"quorvane", {g_quorvane}, {}},
        };
        if (g_scale > 1)
            all.push_back(
                {"quorvane-scaled", {g_quorvane}, {"PORT_SCALE=" + std::to_string(g_scale)}});
        if (!g_baseline.empty()) all.push_back({"baseline", {g_baseline}, {}});
        return all;
    }();
    return clocks;
}

// Client CPU with every clock running at once over the same stretch: a
// busy machine weighs on all of them alike, so the ratios hold better.
std::map<std::string, std::vector<double>> g_together;

void BM_Together(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<pid_t> pids;
        for (const ClockProgram& clock : Clocks()) {
            std::string home = g_home + "/together-" + clock.name;
            // The clock's single-copy guard goes under it: made here, since a
            // run of this stretch alone finds no folder left by the others.
            std::filesystem::create_directories(home);
            std::vector<std::string> env = {"XDG_CONFIG_HOME=" + home,
                                            "PORT_RUNTIME_DIR=" + home + "/run"};
            env.insert(env.end(), clock.env.begin(), clock.env.end());
            pids.push_back(g_desktop->Launch(clock.argv, env, home + ".log"));
        }
        std::this_thread::sleep_for(5s);
        std::vector<uint64_t> before;
        for (pid_t pid : pids) before.push_back(CpuNs(pid));
        std::this_thread::sleep_for(std::chrono::seconds(g_seconds));
        for (size_t i = 0; i < pids.size(); ++i) {
            double msPerHour =
                static_cast<double>(CpuNs(pids[i]) - before[i]) * 3600.0 / g_seconds / 1e6;
            g_together[Clocks()[i].name].push_back(msPerHour);
            state.counters[Clocks()[i].name + "_cpu_ms_per_h"] = msPerHour;
        }
        for (pid_t pid : pids) kill(pid, SIGTERM);
        for (pid_t pid : pids) g_desktop->WaitExit(pid, 10s);
        state.SetIterationTime(static_cast<double>(g_seconds));
    }
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Where the figures were taken: they hold for this machine on this day.
void PrintMachine() {
    std::string model = "unknown CPU";
    std::ifstream cpuinfo("/proc/cpuinfo");
    for (std::string line; std::getline(cpuinfo, line);)
        if (line.rfind("model name", 0) == 0) {
            model = line.substr(line.find(':') + 2);
            break;
        }
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    char date[32];
    std::time_t now = std::time(nullptr);
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M UTC", std::gmtime(&now));
    std::printf("\nmeasured %s on %s, %u threads, load average %.1f\n", date, model.c_str(),
                std::thread::hardware_concurrency(), load[0]);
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
        {"heap allocations per second", &Figures::allocationsPerSecond, "%.2f"},
        {"resident memory after 5 s, MB", &Figures::rssMb, "%.1f"},
        {"exec to mapped, ms", &Figures::mapMs, "%.1f"},
    };
    std::vector<const char*> clocks = {"xclock", "floor", "floor-shm", "quorvane"};
    bool scaled = g_scale > 1, baseline = !g_baseline.empty();
    if (scaled) clocks.push_back("quorvane-scaled");
    if (baseline) clocks.push_back("baseline");
    std::string scaledHead = " quorvane at " + std::to_string(g_scale) + " |";
    std::string scaledRatio = " at " + std::to_string(g_scale) + " / at 1 |";
    std::printf(
        "\n| median of %d runs, %d s each | xclock | floor | floor, MIT-SHM | quorvane |%s%s "
        "quorvane / xclock "
        "| quorvane / floor | quorvane / floor, MIT-SHM "
        "|%s\n|---|---|---|---|---|---|---|---|%s%s%s\n",
        g_runs, g_seconds, scaled ? scaledHead.c_str() : "", baseline ? " baseline |" : "",
        scaled ? scaledRatio.c_str() : "", scaled ? "---|" : "", baseline ? "---|" : "",
        scaled ? "---|" : "");
    auto printRow = [&](const char* what, const char* format,
                        const std::function<std::vector<double>(const char*)>& of) {
        std::map<std::string, double> median;
        bool measured = false;
        for (const char* name : clocks) measured = measured || !of(name).empty();
        if (!measured) return;  // left out by --benchmark_filter
        std::printf("| %s |", what);
        for (const char* name : clocks) {
            median[name] = Median(of(name));
            char text[32];
            std::snprintf(text, sizeof text, format, median[name]);
            std::printf(" %s |", text);
        }
        auto printRatio = [](double q, double r) {
            if (r > 0)
                std::printf(" %.2f |", q / r);
            else
                std::printf(" %s |", q > 0 ? "-" : "1.00");
        };
        for (const char* reference : {"xclock", "floor", "floor-shm"})
            printRatio(median["quorvane"], median[reference]);
        if (scaled) printRatio(median["quorvane-scaled"], median["quorvane"]);
        std::printf("\n");
    };
    for (const Row& row : rows)
        printRow(row.what, row.format, [&](const char* name) {
            std::vector<double> values;
            for (const Figures& f : g_results[name]) values.push_back(f.*row.field);
            return values;
        });
    printRow("client CPU, all at once, ms per hour", "%.0f",
             [](const char* name) { return g_together[name]; });
    PrintMachine();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> rest{argv[0]};
    timekeeping::Options timekeeping{600, QUORVANE_WIN32_EXE, QUORVANE_WINE_PREFIX};
    for (int i = 1; i < argc; ++i) {
        if (std::sscanf(argv[i], "--runs=%d", &g_runs) == 1 ||
            std::sscanf(argv[i], "--seconds=%d", &g_seconds) == 1 ||
            std::sscanf(argv[i], "--scale=%d", &g_scale) == 1)
            continue;
        if (std::strncmp(argv[i], "--quorvane=", 11) == 0) {
            g_quorvane = argv[i] + 11;
            continue;
        }
        if (std::strncmp(argv[i], "--baseline=", 11) == 0) {
            g_baseline = argv[i] + 11;
            continue;
        }
        if (timekeeping::TakeOption(argv[i], timekeeping)) continue;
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
    for (const ClockProgram& clock : Clocks())
        benchmark::RegisterBenchmark(clock.name.c_str(),
                                     [clock](benchmark::State& state) { RunClock(state, clock); })
            ->Iterations(1)
            ->Repetitions(g_runs)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("together", BM_Together)
        ->Iterations(1)
        ->Repetitions(g_runs)
        ->UseManualTime()
        ->Unit(benchmark::kSecond);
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
