// How quickly the host program ends: on one Xvfb with openbox and trayer
// (and, with --sni, xfce4-panel's status tray on a session bus of its own),
// for each road to the end (the menu's Exit, SIGTERM, SIGINT, SIGHUP), the
// clock is started, dragged a little (so that the exit has a new place to
// save) and ended; an Xlib watcher sees its window go (unmapped or
// destroyed) and a pidfd the process end. Reported per road: the median and
// worst of the trigger to the window going, of the window going to the
// process's end (the linger), and of the trigger to the end, over --runs
// runs. A window that goes with the connection has no linger.
//
//   exit_bench [--runs=5] [--shell=tray|wm|bare] [--sni] [--busy-disk]
//              [--quorvane=PATH] [--baseline=PATH] [--home=DIR]
//
// --shell=wm leaves trayer out, --shell=bare openbox too. --busy-disk keeps
// three writers busy beside the clock, each writing 400 MB and waiting for
// the disk, over and over, as builds beside a desktop do. --baseline adds
// another build (an earlier one, say), its runs taking turns with the
// clock's, and the table gives both and their ratio. --home puts the
// settings on another file system (a tmpfs, say).
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <string>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <X11/Xlib.h>

#include "x11/desktop.h"
#include "x11/session_bus.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using x11test::Desktop;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

struct Road {
    const char* name;
    int signal;  // 0: the menu's Exit, chosen with its accelerator
};
const Road kRoads[] = {{"Exit", 0}, {"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}};

struct Run {
    double windowMs = -1, lingerMs = -1, endMs = -1;
};

// Watches one X window for its unmap or destruction.
class GoneWatcher {
  public:
    GoneWatcher(const std::string& display, unsigned long window)
        : dpy_(XOpenDisplay(display.c_str())) {
        if (dpy_ == nullptr) return;
        XSelectInput(dpy_, window, StructureNotifyMask);
        XSync(dpy_, False);
    }
    ~GoneWatcher() {
        if (dpy_ != nullptr) XCloseDisplay(dpy_);
    }
    GoneWatcher(const GoneWatcher&) = delete;
    GoneWatcher& operator=(const GoneWatcher&) = delete;
    int Fd() const { return dpy_ != nullptr ? ConnectionNumber(dpy_) : -1; }
    bool Gone() {
        while (dpy_ != nullptr && XPending(dpy_) > 0) {
            XEvent event;
            XNextEvent(dpy_, &event);
            if (event.type == UnmapNotify || event.type == DestroyNotify) return true;
        }
        return false;
    }

  private:
    Display* dpy_;
};

std::optional<unsigned long> ShownClock(Desktop& desktop) {
    std::optional<unsigned long> found;
    x11test::WaitUntil(
        [&] {
            for (unsigned long w : desktop.FindWindows("QuorvaneClass"))
                if (desktop.GeometryOf(w).value_or(x11test::Geometry{}).viewable) found = w;
            return found.has_value();
        },
        15s);
    return found;
}

std::optional<Run> OneRun(Desktop& desktop, const std::vector<std::string>& argv,
                          const std::vector<std::string>& env, const std::string& log,
                          const Road& road) {
    pid_t pid = desktop.Launch(argv, env, log);
    if (pid <= 0) return std::nullopt;
    // A run that goes wrong leaves no clock behind for the next.
    struct Reaper {
        Desktop& desktop;
        pid_t pid;
        ~Reaper() {
            if (pid > 0 && kill(pid, SIGKILL) == 0) desktop.WaitExit(pid, 5s);
        }
    } reaper{desktop, pid};
    auto clock = ShownClock(desktop);
    if (!clock) return std::nullopt;
    auto g = desktop.GeometryOf(*clock).value_or(x11test::Geometry{});
    int x = g.x + 25, y = g.y + 25;
    // Away from the screen's edges, so that every run has a new place to save.
    int dx = x > 400 ? -40 : 40, dy = y > 300 ? -30 : 30;
    desktop.Tool("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) +
                 " mousedown 1 mousemove " + std::to_string(x + dx) + " " + std::to_string(y + dy) +
                 " sleep 0.1 mouseup 1");
    std::this_thread::sleep_for(300ms);
    if (road.signal == 0) {
        auto at = desktop.GeometryOf(*clock).value_or(x11test::Geometry{});
        desktop.Tool("xdotool mousemove " + std::to_string(at.x + 25) + " " +
                     std::to_string(at.y + 25) + " click 3");
        if (!desktop.ViewableWindow("#32768", 5s)) return std::nullopt;
    }
    GoneWatcher watcher(desktop.Display(), *clock);
    int process = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (process < 0 || watcher.Fd() < 0) return std::nullopt;
    auto start = Clock::now();
    if (road.signal == 0)
        desktop.Tool("xdotool key x");
    else
        kill(pid, road.signal);
    std::optional<Clock::time_point> windowGone, ended;
    while (!ended && Clock::now() - start < 10s) {
        pollfd fds[2] = {{watcher.Fd(), POLLIN, 0}, {process, POLLIN, 0}};
        poll(fds, 2, 100);
        auto now = Clock::now();
        if (!windowGone && watcher.Gone()) windowGone = now;
        if (fds[1].revents != 0) ended = now;
    }
    close(process);
    if (!ended) return std::nullopt;
    desktop.WaitExit(pid, 5s);
    reaper.pid = -1;
    if (!windowGone) windowGone = ended;  // went with the connection
    return Run{Ms(*windowGone - start), Ms(*ended - *windowGone), Ms(*ended - start)};
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Writers that keep the disk busy until stopped: each fills a file and
// waits for the disk, over and over.
class BusyDisk {
  public:
    explicit BusyDisk(const std::string& folder) {
        for (int i = 0; i < 3; ++i) {
            pid_t pid = fork();
            if (pid == 0) {
                std::string file = folder + "/busy" + std::to_string(i);
                std::vector<char> block(1 << 20, 'q');
                for (;;) {
                    int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                    for (int mb = 0; fd >= 0 && mb < 400; ++mb)
                        if (write(fd, block.data(), block.size()) < 0) break;
                    if (fd >= 0) fsync(fd), close(fd);
                }
            }
            if (pid > 0) writers_.push_back(pid);
        }
    }
    ~BusyDisk() {
        for (pid_t pid : writers_) kill(pid, SIGKILL);
        for (pid_t pid : writers_) waitpid(pid, nullptr, 0);
    }
    BusyDisk(const BusyDisk&) = delete;
    BusyDisk& operator=(const BusyDisk&) = delete;

  private:
    std::vector<pid_t> writers_;
};

struct Figures {
    std::vector<double> window, linger, end;
};

double Worst(const std::vector<double>& v) {
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 5;
    bool sni = false, busy = false;
    Desktop::Shell shell = Desktop::Shell::WindowManagerAndTray;
    const char* shellName = "openbox and trayer";
    std::string quorvane = QUORVANE_BINARY_DIR "/src/quorvane", baseline, home;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a.rfind("--runs=", 0) == 0)
            runs = std::max(1, std::atoi(a.c_str() + 7));
        else if (a == "--sni")
            sni = true;
        else if (a == "--busy-disk")
            busy = true;
        else if (a == "--shell=wm")
            shell = Desktop::Shell::WindowManager, shellName = "openbox";
        else if (a == "--shell=bare")
            shell = Desktop::Shell::ServerOnly, shellName = "no window manager";
        else if (a == "--shell=tray")
            shell = Desktop::Shell::WindowManagerAndTray;
        else if (a.rfind("--quorvane=", 0) == 0)
            quorvane = a.substr(11);
        else if (a.rfind("--baseline=", 0) == 0)
            baseline = a.substr(11);
        else if (a.rfind("--home=", 0) == 0)
            home = a.substr(7);
        else {
            std::fprintf(
                stderr,
                "usage: exit_bench [--runs=N] [--shell=tray|wm|bare] [--sni] [--busy-disk] "
                "[--quorvane=PATH] [--baseline=PATH] [--home=DIR]\n");
            return 2;
        }
    }
    char pattern[] = "/tmp/quorvane-exit-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return 1;
    std::string scratch = pattern;
    if (home.empty()) home = scratch;
    Desktop desktop;
    x11test::SessionBus bus(desktop);
    if (!desktop.Start(scratch, shell) ||
        (sni && (!bus.Start(scratch + "/bus") || !bus.StartPanel()))) {
        std::fprintf(stderr, "exit_bench: %s %s\n", desktop.Problem().c_str(),
                     bus.Problem().c_str());
        return 1;
    }
    std::vector<std::string> env = {"XDG_CONFIG_HOME=" + home + "/config",
                                    "PORT_RUNTIME_DIR=" + scratch + "/run"};
    if (sni) {
        auto more = bus.Env();
        env.insert(env.end(), more.begin(), more.end());
    }
    std::vector<std::pair<std::string, std::string>> programs = {{"quorvane", quorvane}};
    if (!baseline.empty()) programs.push_back({"baseline", baseline});
    std::printf("%d runs a road and program, %s%s%s, settings in %s\n", runs, shellName,
                sni ? ", xfce4-panel's status tray" : "", busy ? ", a busy disk" : "",
                home.c_str());
    for (const auto& [name, path] : programs) std::printf("  %s: %s\n", name.c_str(), path.c_str());
    std::optional<BusyDisk> writers;
    if (busy) writers.emplace(scratch);
    std::map<std::string, std::map<std::string, Figures>> results;
    int failed = 0;
    for (const Road& road : kRoads) {
        for (int i = 0; i < runs; ++i) {
            for (const auto& [name, path] : programs) {
                auto run = OneRun(desktop, {path}, env, scratch + "/" + name + ".log", road);
                if (!run) {
                    ++failed;
                    continue;
                }
                Figures& f = results[road.name][name];
                f.window.push_back(run->windowMs);
                f.linger.push_back(run->lingerMs);
                f.end.push_back(run->endMs);
            }
        }
    }
    writers.reset();
    std::printf("\n%-8s %-9s %13s %13s %13s %13s %13s %13s\n", "road", "program", "window med",
                "window max", "linger med", "linger max", "end med", "end max");
    for (const Road& road : kRoads) {
        for (const auto& [name, path] : programs) {
            const Figures& f = results[road.name][name];
            std::printf("%-8s %-9s %13.1f %13.1f %13.1f %13.1f %13.1f %13.1f\n", road.name,
                        name.c_str(), Median(f.window), Worst(f.window), Median(f.linger),
                        Worst(f.linger), Median(f.end), Worst(f.end));
        }
        if (programs.size() > 1) {
            const Figures &q = results[road.name]["quorvane"], &b = results[road.name]["baseline"];
            auto ratio = [](double a, double r) { return r > 0 ? a / r : 0; };
            std::printf("%-8s %-9s %13s %13s %13.2f %13.2f %13.2f %13.2f\n", road.name, "/ base",
                        "", "", ratio(Median(q.linger), Median(b.linger)),
                        ratio(Worst(q.linger), Worst(b.linger)),
                        ratio(Median(q.end), Median(b.end)), ratio(Worst(q.end), Worst(b.end)));
        }
    }
    std::printf(
        "(milliseconds: window, from the trigger to the window going; linger, from then to "
        "the process's end; end, from the trigger to the end)\n");
    if (failed > 0)
        std::printf("%d runs failed (the clock did not show, or did not end)\n", failed);
    desktop.Stop();
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
    return failed > 0 ? 1 : 0;
}
