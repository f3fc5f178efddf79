// The test desktop as a session of kwin_wayland, mutter or sway: each runs
// on its X11 backend, its output a window of an Xvfb of the test's own whose
// pointer and keyboard are its seat (as weston does, weston.cpp), with its
// own XWayland. The X tools then speak to that XWayland. What each needs to
// start here:
// - kwin_wayland carries a file capability that some containers will not
//   run: a copy of it, which has none, runs;
// - mutter needs a session bus, and writes the cookie its XWayland wants
//   into its runtime folder;
// - sway refuses to run as root: a root test runs it as an unprivileged
//   user, in a runtime folder that user owns. Its XWayland, as started here,
//   refuses every client without a cookie, so it is given one by a small
//   wrapper (WLR_XWAYLAND) that writes the cookie for the display it is
//   started on.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "desktop.h"

namespace x11test {
namespace {

constexpr uid_t kSwayUser = 60127;  // any unprivileged id: no account needed

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The end of a compositor's log, for a test that failed to start it.
std::string LogEnd(const std::string& log) {
    std::string said = ReadText(log);
    return "its log ends:\n" + said.substr(said.size() > 1500 ? said.size() - 1500 : 0);
}

// The display and the cookie file of the XWayland that `compositor`
// started, read from its command line ("Xwayland :N ... -auth FILE").
struct Xwayland {
    int display = -1;
    std::string auth;
};
std::optional<Xwayland> XwaylandOf(pid_t compositor) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::string stat = ReadText(entry.path().string() + "/stat");
        auto close = stat.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream fields(stat.substr(close + 1));
        std::string state;
        pid_t parent = 0;
        fields >> state >> parent;
        if (parent != compositor) continue;
        std::string line = ReadText(entry.path().string() + "/cmdline");
        std::vector<std::string> args;
        for (std::istringstream parts(line); std::getline(parts, args.emplace_back(), '\0');) {
        }
        if (args.size() < 2 || args[0].find("Xwayland") == std::string::npos ||
            args[1].size() < 2 || args[1][0] != ':')
            continue;
        Xwayland found;
        found.display = std::atoi(args[1].c_str() + 1);
        for (size_t i = 2; i + 1 < args.size(); ++i)
            if (args[i] == "-auth") found.auth = args[i + 1];
        return found;
    }
    return std::nullopt;
}

std::string Cookie() {
    std::random_device random;
    char hex[33];
    for (int i = 0; i < 32; i += 8) std::snprintf(hex + i, 9, "%08x", random());
    return hex;
}

}  // namespace

bool Desktop::StartCompositor(const std::string& home, Compositor which) {
    if (which == Compositor::Weston) return StartWeston(home);
    if (!StartNestingScreen(home)) return false;
    std::filesystem::create_directories(home + "/desktop/config");
    bool started = which == Compositor::Kwin     ? StartKwin()
                   : which == Compositor::Mutter ? StartMutter()
                                                 : StartSway();
    if (!started) return false;
    EnterPointer();
    return true;
}

bool Desktop::StartKwin() {
    FILE* which = popen("command -v kwin_wayland", "r");
    char path[4096] = {};
    if (which != nullptr) {
        if (std::fgets(path, sizeof path, which) == nullptr) path[0] = '\0';
        pclose(which);
    }
    std::string binary = path;
    while (!binary.empty() && binary.back() == '\n') binary.pop_back();
    std::string copy = wayland_ + "/kwin_wayland";
    std::error_code failed;
    std::filesystem::copy_file(binary, copy, failed);  // the copy carries no capability
    if (binary.empty() || failed) {
        problem_ = "kwin_wayland could not be copied";
        return false;
    }
    std::string log = home_ + "/desktop/kwin.log";
    pid_t kwin = Launch({copy, "--x11-display", ":" + std::to_string(screenDisplay_), "--xwayland",
                         "--socket", "quorvane-test", "--width", std::to_string(width_), "--height",
                         std::to_string(height_), "--no-lockscreen"},
                        {"XDG_RUNTIME_DIR=" + wayland_, "HOME=" + home_ + "/desktop",
                         "XDG_CONFIG_HOME=" + home_ + "/desktop/config", "KWIN_COMPOSE=Q"},
                        log);
    return kwin > 0 && FindXwayland(kwin, "kwin_wayland", log);
}

bool Desktop::StartMutter() {
    std::string address = StartBus(home_ + "/desktop/bus");
    if (address.empty()) return false;
    std::string log = home_ + "/desktop/mutter.log";
    pid_t mutter = Launch(
        {"mutter", "--nested", "--wayland", "--wayland-display=quorvane-test", "--sm-disable"},
        {"DBUS_SESSION_BUS_ADDRESS=" + address, "XDG_RUNTIME_DIR=" + wayland_,
         "HOME=" + home_ + "/desktop", "XDG_CONFIG_HOME=" + home_ + "/desktop/config",
         "NO_AT_BRIDGE=1",
         "MUTTER_DEBUG_DUMMY_MODE_SPECS=" + std::to_string(width_) + "x" + std::to_string(height_)},
        log);
    return mutter > 0 && FindXwayland(mutter, "mutter", log);
}

bool Desktop::StartSway() {
    // A folder that the unprivileged user owns and can reach (the test's
    // home may be closed to it).
    char folder[] = "/tmp/quorvane-sway-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        problem_ = "no folder for sway";
        return false;
    }
    std::filesystem::remove_all(wayland_);
    wayland_ = folder;
    bool root = getuid() == 0;
    std::string auth = wayland_ + "/xauthority";
    std::ofstream(wayland_ + "/config")
        << "xwayland force\n"
        << "output * resolution " << width_ << "x" << height_ << "\n";
    std::ofstream(wayland_ + "/xwayland")
        << "#!/bin/sh\n"
        << "xauth -q -f '" << auth << "' add \"$1\" MIT-MAGIC-COOKIE-1 " << Cookie() << "\n"
        << "echo \"$1\" > '" << wayland_ << "/display'\n"
        << "exec Xwayland \"$@\" -auth '" << auth << "'\n";
    chmod((wayland_ + "/xwayland").c_str(), 0755);
    if (root) {
        for (const char* file : {"", "/config", "/xwayland"})
            if (chown((wayland_ + file).c_str(), kSwayUser, kSwayUser) != 0) {
                problem_ = "sway's folder could not be given to its user";
                return false;
            }
    }
    std::vector<std::string> argv = {"sway", "-c", wayland_ + "/config", "-d"};
    if (root) {
        std::string id = std::to_string(kSwayUser);
        argv.insert(argv.begin(), {"setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups"});
    }
    std::string log = home_ + "/desktop/sway.log";
    pid_t sway =
        Launch(argv,
               {"XDG_RUNTIME_DIR=" + wayland_, "HOME=" + wayland_, "XDG_CONFIG_HOME=" + wayland_,
                "XAUTHORITY=" + auth, "WLR_BACKENDS=x11", "WLR_X11_OUTPUTS=1",
                "WLR_RENDERER=pixman", "WLR_XWAYLAND=" + wayland_ + "/xwayland"},
               log);
    // wlroots starts XWayland as a grandchild: the wrapper says where.
    std::string display;
    if (sway <= 0 || !WaitUntil(
                         [&] {
                             display = ReadText(wayland_ + "/display");
                             return display.size() > 2 && display.back() == '\n';
                         },
                         20s)) {
        problem_ = "sway did not start its XWayland; " + LogEnd(log);
        return false;
    }
    display_ = std::atoi(display.c_str() + 1);
    xauthority_ = auth;
    return WindowManagerRuns("sway", log);
}

// The compositor's XWayland (its child) once it is up and its window
// manager runs there.
bool Desktop::FindXwayland(pid_t compositor, const std::string& name, const std::string& log) {
    std::optional<Xwayland> found;
    if (!WaitUntil([&] { return (found = XwaylandOf(compositor)).has_value(); }, 20s)) {
        problem_ = name + " did not start its XWayland; " + LogEnd(log);
        return false;
    }
    display_ = found->display;
    xauthority_ = found->auth;
    return WindowManagerRuns(name, log);
}

bool Desktop::WindowManagerRuns(const std::string& name, const std::string& log) {
    if (!WaitUntil([&] { return !RootProperty("_NET_SUPPORTING_WM_CHECK").empty(); }, 20s)) {
        problem_ = name + "'s window manager does not run on its XWayland :" +
                   std::to_string(display_) + "; " + LogEnd(log);
        return false;
    }
    return true;
}

}  // namespace x11test
