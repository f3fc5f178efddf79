// The timekeeping run: all clocks at once on one server, each watched every
// millisecond through its window's pixels (tests/x11/second_watch), judged
// against CLOCK_REALTIME over the same stretch.
#include "timekeeping.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string_view>
#include <signal.h>
#include <thread>
#include <vector>

#include "x11/second_watch.h"

namespace timekeeping {
namespace {

using namespace std::chrono_literals;

// One clock under watch. A window of 0 means that none showed in time, which Run takes as the end
// of the whole measurement.
struct Running {
    std::string name;
    x11test::Face face;
    pid_t pid = -1;
    unsigned long window = 0;
};

// The first viewable window of the class, within `timeout`.
unsigned long WaitForWindow(x11test::Desktop& desktop, const std::string& windowClass,
                            std::chrono::milliseconds timeout) {
    // 0 is never the id of an X window, so it can stand for "not found" both in the wait and in
    // the value returned.
    unsigned long found = 0;
    x11test::WaitUntil(
        [&] {
            for (unsigned long w : desktop.FindWindows(windowClass)) {
                auto g = desktop.GeometryOf(w);
                // The size has to match too, so another window of the same class, such as one
                // still being laid out, is passed over. The loop goes on after a match: of several
                // that fit, the last one listed is returned.
                if (g && g->viewable && g->width == 50 && g->height == 50) found = w;
            }
            return found != 0;
        },
        timeout);
    return found;
}

// Quorvane.exe in a copy of the prefix, with a wine server of our own so
// that everything started is ended by its id.
class WineClock {
  public:
    // Every early return sets problem_ and leaves both pids at -1, so Pid() tells the caller
    // whether there is a clock, and the destructor then has nothing to end.
    WineClock(x11test::Desktop& desktop, const std::string& home, const Options& options)
        : desktop_(desktop), home_(home) {
        namespace fs = std::filesystem;
        std::error_code ec;
        if (options.wineExe.empty() || !fs::exists(options.wineExe) ||
            !fs::exists(options.winePrefix + "/.ready")) {
            problem_ =
                "no Quorvane.exe or no Wine prefix (build the win32 preset; run ctest -R "
                "wine_prefix)";
            return;
        }
        // The registry writes below go to the copy and leave the shared prefix as it was. Symlinks
        // must stay links: a prefix's dosdevices folder usually has z: pointing at /, and
        // following it would copy the whole file system.
        fs::copy(options.winePrefix, home + "/wine-prefix",
                 fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
        if (ec) {
            problem_ = "the Wine prefix could not be copied: " + ec.message();
            return;
        }
        env_ = {"WINEPREFIX=" + home + "/wine-prefix",
                "WINEDEBUG=-all",
                "WINEARCH=win32",
                "LC_ALL=ja_JP.UTF-8",
                "WINEDLLOVERRIDES=mscoree,mshtml=;winemenubuilder.exe=d",
                "TZ=UTC"};
        // -f keeps the server in the foreground, so server_ is the id of the server itself and can
        // be waited for. -p keeps it alive while no Wine program runs, as between the two reg
        // commands and the clock's start.
        server_ = desktop.Launch({"wineserver", "-f", "-p"}, env_, home + "/wineserver.log");
        // Beside the others, clear of the tray window that Wine shows at the
        // top left when no tray host runs: its saved place.
        for (auto [name, value] : {std::pair{"x", "200"}, std::pair{"y", "200"}}) {
            // Each write is waited for before the next step, so that x and y are both in the
            // registry when the clock starts. /f overwrites a value without asking, which would
            // otherwise hang a run that has no one to answer.
            pid_t reg = desktop.Launch(
                {"wine", "reg", "add", "HKCU\\Software\\Tessamor\\Quorvane\\Settings", "/v", name,
                 "/t", "REG_DWORD", "/d", value, "/f"},
                env_, home + "/wine-reg.log");
            desktop.WaitExit(reg, 60s);
        }
        pid_ = desktop.Launch({"wine", options.wineExe}, env_, home + "/wine-clock.log");
    }
    // The clock goes first, while its server still runs, and has 10 s to end by itself; the server
    // follows.
    ~WineClock() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            desktop_.WaitExit(pid_, 10s);
        }
        if (server_ > 0) {
            // The same env_ is needed here: wineserver -k finds the server to end through
            // WINEPREFIX.
            desktop_.WaitExit(
                desktop_.Launch({"wineserver", "-k"}, env_, home_ + "/wineserver.log"), 20s);
            if (!desktop_.WaitExit(server_, 10s))
                kill(server_, SIGKILL), desktop_.WaitExit(server_, 5s);
        }
    }
    pid_t Pid() const { return pid_; }
    const std::string& Problem() const { return problem_; }

  private:
    x11test::Desktop& desktop_;
    std::string home_;
    std::vector<std::string> env_;
    pid_t server_ = -1, pid_ = -1;
    std::string problem_;
};

// The header comes from clocks and the cells from figures, so both must hold the same clocks in
// the same order. The output is a Markdown table, one column a clock.
void PrintTable(const std::vector<Running>& clocks,
                const std::vector<x11test::Timekeeping>& figures, int seconds) {
    std::printf("\n| one run, %d s, all at once | ", seconds);
    for (const Running& c : clocks) std::printf("%s | ", c.name.c_str());
    std::printf("\n|---|");
    for (size_t i = 0; i < clocks.size(); ++i) std::printf("---|");
    std::printf("\n");
    // The lambdas capture nothing and so convert to plain function pointers. All return double,
    // the counts by a cast, so that one snprintf call serves each row's format.
    struct Row {
        const char* what;
        double (*value)(const x11test::Timekeeping&);
        const char* format;
    } rows[] = {
        {"change after the true second, median, ms",
         [](const x11test::Timekeeping& t) { return t.MedianMs(); }, "%.1f"},
        {"change after the true second, 99th percentile, ms",
         [](const x11test::Timekeeping& t) { return t.PercentileMs(99); }, "%.1f"},
        {"change after the true second, worst, ms",
         [](const x11test::Timekeeping& t) { return t.WorstMs(); }, "%.1f"},
        {"worst, from the last sight of the second before, ms",
         [](const x11test::Timekeeping& t) { return t.WorstLeastMs(); }, "%.1f"},
        {"seconds skipped", [](const x11test::Timekeeping& t) { return double(t.skipped); },
         "%.0f"},
        {"seconds shown twice", [](const x11test::Timekeeping& t) { return double(t.doubled); },
         "%.0f"},
        {"true seconds judged", [](const x11test::Timekeeping& t) { return double(t.seconds); },
         "%.0f"},
    };
    for (const Row& row : rows) {
        std::printf("| %s | ", row.what);
        for (const x11test::Timekeeping& t : figures) {
            char cell[32];
            std::snprintf(cell, sizeof cell, row.format, row.value(t));
            std::printf("%s | ", cell);
        }
        std::printf("\n");
    }
    // stdout is buffered in full when it goes to a file or pipe; flushing keeps the table ahead of
    // whatever is written later by other means.
    std::fflush(stdout);
}

}  // namespace

// True means that the argument was taken. A --timekeeping= without a number after it gives false,
// just as an unknown argument does, and leaves seconds unchanged.
bool TakeOption(const char* argument, Options& options) {
    std::string_view arg = argument;
    auto starts = [&](std::string_view name) { return arg.substr(0, name.size()) == name; };
    // Only called once starts() has matched, so name.size() is never past the end of arg, where
    // substr would throw.
    auto rest = [&](std::string_view name) { return std::string(arg.substr(name.size())); };
    if (starts("--timekeeping="))
        return std::sscanf(argument, "--timekeeping=%d", &options.seconds) == 1;
    if (starts("--wine-exe=")) {
        options.wineExe = rest("--wine-exe=");
        return true;
    }
    if (starts("--wine-prefix=")) {
        options.winePrefix = rest("--wine-prefix=");
        return true;
    }
    return false;
}

// xclock and the native clock must both show a window, or the result is false. The Wine clock is
// optional: without it the run goes on with two columns.
bool Run(x11test::Desktop& desktop, const std::string& home, const Options& options) {
    std::vector<Running> clocks;
    // The 50x50 geometry is what WaitForWindow looks for, and -update 1 makes xclock redraw every
    // second, without which there would be no seconds to judge.
    pid_t xclock =
        desktop.Launch({"xclock", "-analog", "-update", "1", "-geometry", "50x50+100+200"},
                       {"TZ=UTC"}, home + "/tk-xclock.log");
    clocks.push_back(
        {"xclock", x11test::Face::XClock, xclock, WaitForWindow(desktop, "XClock", 10s)});
    pid_t native = desktop.Launch({QUORVANE_BINARY_DIR "/src/quorvane"},
                                  {"XDG_CONFIG_HOME=" + home + "/tk-config",
                                   "PORT_RUNTIME_DIR=" + home + "/tk-run", "TZ=UTC"},
                                  home + "/tk-quorvane.log");
    clocks.push_back({"quorvane", x11test::Face::Quorvane, native,
                      WaitForWindow(desktop, "QuorvaneClass", 10s)});
    // Lives until Run returns, so its destructor ends the Wine clock and server after the
    // watching, on the early return as well.
    WineClock wine(desktop, home, options);
    if (wine.Pid() > 0) {
        unsigned long window = WaitForWindow(desktop, "quorvane.exe", 60s);
        if (window != 0)
            clocks.push_back(
                {"Quorvane.exe under Wine", x11test::Face::Quorvane, wine.Pid(), window});
        else
            std::fprintf(stderr, "timekeeping: Quorvane.exe showed no window under Wine\n");
    } else {
        std::fprintf(stderr, "timekeeping: Wine left out: %s\n", wine.Problem().c_str());
    }
    bool up = true;
    std::vector<x11test::WatchedClock> watched;
    // watched is filled in the order of clocks, which carries through changes and figures to the
    // table's columns.
    for (const Running& c : clocks) {
        if (c.window == 0)
            std::fprintf(stderr, "timekeeping: %s showed no window\n", c.name.c_str()), up = false;
        watched.push_back({c.name, c.window, c.face});
    }
    if (!up) return false;
    std::fprintf(stderr, "timekeeping: watching %zu clocks on display %s for %d s\n", clocks.size(),
                 desktop.Display().c_str(), options.seconds);
    // A few seconds to settle: the first tick of each is not judged.
    std::this_thread::sleep_for(3s);
    // The first frame of each is seen, not changed to: judged from later on.
    int64_t from = x11test::WallNowUs() + 1'500'000;
    // The watch is 2 s longer than the judged stretch, which starts 1.5 s in. For 60 s it lasts 62
    // s and the judging covers about 1.5 to 61.5, leaving half a second for a late change at the
    // end.
    auto changes = x11test::WatchSeconds(desktop.Display(), watched,
                                         std::chrono::seconds(options.seconds) + 2s);
    int64_t to = from + static_cast<int64_t>(options.seconds) * 1'000'000;
    std::vector<x11test::Timekeeping> figures;
    // All clocks are judged over the same from and to, so their columns can be compared.
    for (const auto& list : changes) figures.push_back(x11test::Judge(list, from, to));
    PrintTable(clocks, figures, options.seconds);
    for (const Running& c : clocks) {
        if (c.pid == wine.Pid()) continue;  // ended with its wine server
        kill(c.pid, SIGTERM);
        desktop.WaitExit(c.pid, 10s);
    }
    return true;
}

}  // namespace timekeeping
