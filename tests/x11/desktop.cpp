// The test desktop: Xvfb, openbox, trayer, and the X tools that look at it.
#include "desktop.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

// The programs started here get an environment built by hand in Launch, which filters this list
// entry by entry instead of passing it on whole.
extern char** environ;

namespace x11test {
namespace {

bool Starts(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The value after "label" on the line that has it.
std::optional<std::string> LineValue(const std::string& text, const std::string& label) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        auto at = line.find(label);
        if (at != std::string::npos) return line.substr(at + label.size());
    }
    return std::nullopt;
}

// Zero stands both for a missing label and for a value that is no number, so a caller that must
// tell them apart checks LineValue first, as GeometryOf does with "Width:". Blanks after the label
// do no harm, as atoi skips them.
int IntAfter(const std::string& text, const std::string& label) {
    auto value = LineValue(text, label);
    return value ? std::atoi(value->c_str()) : 0;
}

// A selection has no owner (0) until a client claims it, and a tray host claims the tray selection
// when it takes up its role. StartTrayer therefore polls this rather than trusting that the
// process was started.
bool SelectionOwned(const std::string& display, const char* selection) {
    ::Display* dpy = XOpenDisplay(display.c_str());
    if (dpy == nullptr) return false;
    bool owned = XGetSelectionOwner(dpy, XInternAtom(dpy, selection, False)) != 0;
    XCloseDisplay(dpy);
    return owned;
}

}  // namespace

bool ToolsInstalled(std::initializer_list<const char*> tools) {
    for (const char* tool : tools) {
        std::string line = std::string("command -v ") + tool + " >/dev/null 2>&1";
        if (std::system(line.c_str()) != 0) return false;
    }
    return true;
}

std::string Hex(unsigned long window) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", window);
    return text;
}

// The condition is tried before the clock is read, so it runs at least once even with a zero
// timeout, and once more after the last sleep. The deadline is not checked inside the condition:
// one that runs X tools can overrun the timeout by its own length.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// The size is cut to what lies right of x and below y: with a width of 1280, Crop at x 1270 with w
// 20 gives min(20, 10) = 10 columns, and an x beyond the edge gives an empty picture. x and y must
// not be negative, as At does not check its index.
Picture Picture::Crop(int x, int y, int w, int h) const {
    Picture out;
    out.width = std::max(0, std::min(w, width - x));
    out.height = std::max(0, std::min(h, height - y));
    for (int row = 0; row < out.height; ++row)
        for (int col = 0; col < out.width; ++col) out.pixels.push_back(At(x + col, y + row));
    return out;
}

// An empty picture counts as uniform: all_of returns true without calling the lambda, so front()
// is not reached on an empty vector.
bool Picture::Uniform() const {
    return std::all_of(pixels.begin(), pixels.end(), [&](uint32_t p) { return p == pixels.front(); });
}

bool Desktop::Start(const std::string& home, Shell shell) {
    home_ = home;
    std::filesystem::create_directories(home + "/desktop");
    int fds[2];
    // Xvfb picks a free display itself and writes its number to the descriptor named by
    // -displayfd. The pipe is made without close-on-exec, so the write end stays open under the
    // same number in the spawned server.
    if (pipe(fds) != 0) return false;
    std::string fd = std::to_string(fds[1]);
    std::vector<std::string> command = {"Xvfb", "-displayfd", fd, "-screen", "0",
                                        std::to_string(width_) + "x" + std::to_string(height_) + "x24",
                                        "-nolisten", "tcp", "-noreset"};
    command.insert(command.end(), serverOptions.begin(), serverOptions.end());
    server_ = Launch(command, {}, home + "/desktop/xvfb.log");
    // Our copy of the write end must go before the wait: only then does the read end report end of
    // file when Xvfb dies early, and WaitForServer gives up at once instead of after 15 seconds.
    close(fds[1]);
    bool up = server_ > 0 && WaitForServer(fds[0]);
    close(fds[0]);
    if (!up) {
        problem_ = "Xvfb did not start";
        return false;
    }
    if (shell == Shell::ServerOnly) return true;
    if (!LaunchWindowManager()) return false;
    // A window manager names itself before its start-up is over, and a
    // window mapped meanwhile is lost: a window of ours that it manages says
    // it is ready.
    bool ready = false;
    // Each attempt maps a fresh probe, because one that was mapped too early may stay unmanaged
    // however long it is waited for. Ten attempts of 1.5 seconds give the window manager about 15
    // seconds.
    for (int attempt = 0; attempt < 10 && !ready; ++attempt) {
        pid_t probe = Launch({"xlogo", "-geometry", "20x20+0+0"}, {}, home + "/desktop/probe.log");
        ready = WaitUntil([&] { return !ClientWindows().empty(); }, 1500ms);
        Kill(probe);
    }
    // The list must be empty again before the test goes on, or the dying probe would turn up among
    // the test's own client windows.
    if (!ready || !WaitUntil([&] { return ClientWindows().empty(); }, 5s)) {
        problem_ = "the window manager does not manage windows";
        return false;
    }
    if (shell == Shell::WindowManager) return true;
    return StartTrayer();
}

// The results of Launch are not looked at here. Success is judged by the root property that a
// running window manager sets, so a program that is missing and one that hangs end alike, in the
// 15 second timeout.
bool Desktop::LaunchWindowManager() {
    const char* name = "openbox";
    std::vector<std::string> env = {"XDG_CONFIG_HOME=" + home_ + "/desktop"};
    if (windowManager == WindowManager::Openbox) {
        Launch({"openbox", "--sm-disable"}, env, home_ + "/desktop/openbox.log");
    } else {
        // xfwm4 reads its settings from the bus, mutter needs one to start:
        // a bus of their own, never the one of whoever runs the tests.
        std::string address = StartBus(home_ + "/desktop/bus");
        if (address.empty()) return false;
        env.insert(env.end(), {"DBUS_SESSION_BUS_ADDRESS=" + address, "HOME=" + home_ + "/desktop",
                               "XDG_RUNTIME_DIR=" + home_ + "/desktop/bus", "NO_AT_BRIDGE=1"});
        if (windowManager == WindowManager::Xfwm4) {
            name = "xfwm4";
            Launch({"xfwm4", "--compositor=off"}, env, home_ + "/desktop/xfwm4.log");
        } else {
            name = "mutter";
            Launch({"mutter", "--x11", "--sm-disable"}, env, home_ + "/desktop/mutter.log");
        }
    }
    if (!WaitUntil([&] { return !RootProperty("_NET_SUPPORTING_WM_CHECK").empty(); }, 15s)) {
        problem_ = std::string(name) + " did not start";
        return false;
    }
    return true;
}

std::string Desktop::StartBus(const std::string& dir, const std::vector<std::string>& env,
                              pid_t* daemon) {
    std::filesystem::create_directories(dir);
    // The folder also serves as XDG_RUNTIME_DIR for xfwm4 and mutter, which by convention only its
    // owner may enter.
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
    std::string log = dir + "/dbus-daemon.log";
    std::filesystem::remove(log);  // a daemon started again prints anew
    pid_t pid = Launch({"dbus-daemon", "--session", "--nofork", "--address=unix:path=" + dir + "/bus",
            "--print-address"},
           env, log);
    if (daemon != nullptr) *daemon = pid;
    std::string address;
    // The daemon prints its address to standard output, which Launch sends to the log, so the log
    // is read anew on each try until a line starts with "unix:path=". On a timeout the address
    // stays empty, and that is the failure the callers test for.
    WaitUntil(
        [&] {
            std::ifstream in(log);
            for (std::string line; std::getline(in, line);)
                if (line.rfind("unix:path=", 0) == 0) address = line;
            return !address.empty();
        },
        10s);
    if (address.empty()) problem_ = "dbus-daemon did not start (see " + log + ")";
    return address;
}

bool Desktop::StartTrayer() {
    trayer_ = Launch({"trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "80",
                      "--heighttype", "pixel", "--height", std::to_string(trayHeight_), "--SetDockType", "true", "--SetPartialStrut", "false"},
                     {"XDG_CONFIG_HOME=" + home_ + "/desktop"}, home_ + "/desktop/trayer.log");
    if (!WaitUntil([&] { return SelectionOwned(Display(), "_NET_SYSTEM_TRAY_S0"); }, 15s)) {
        problem_ = "trayer did not start";
        return false;
    }
    return true;
}

void Desktop::StopTrayer() {
    // The guard matters: kill with a pid of -1 signals every process the user may signal, and -1
    // is what trayer_ holds when no tray runs.
    if (trayer_ > 0) Kill(trayer_);
    trayer_ = -1;
}

bool Desktop::SetResources(const std::string& text) const {
    ::Display* dpy = XOpenDisplay(Display().c_str());
    if (dpy == nullptr) return false;
    // The property outlives this short connection because the server runs with -noreset; otherwise
    // the last client leaving could reset the server and wipe the root's properties. XCloseDisplay
    // sends the queued request before it disconnects.
    XChangeProperty(dpy, DefaultRootWindow(dpy), XInternAtom(dpy, "RESOURCE_MANAGER", False),
                    XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text.data()),
                    static_cast<int>(text.size()));
    XCloseDisplay(dpy);
    return true;
}

bool Desktop::WaitForServer(int fd) {
    std::string text;
    pollfd p{fd, POLLIN, 0};
    auto deadline = std::chrono::steady_clock::now() + 15s;
    while (text.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        // The short poll keeps the deadline in force while the server is silent. The number may
        // come in pieces, so only the newline marks it complete: "9" and then "7\n" become display
        // 97.
        if (poll(&p, 1, 200) <= 0) continue;
        char buffer[32];
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    if (text.find('\n') == std::string::npos) return false;
    display_ = std::atoi(text.c_str());
    return true;
}

// Ends a child and reaps it, so that no zombie stays: SIGTERM first, then SIGKILL if it is still
// there after 3 seconds. A child that has already ended but was not reaped still accepts the
// signal, and WaitExit then collects it.
void Desktop::Kill(pid_t pid) {
    if (kill(pid, SIGTERM) != 0) return;
    if (!WaitExit(pid, 3s)) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

void Desktop::Stop() {
    // Works on a copy because Kill goes through WaitExit, which erases from started_ and would
    // invalidate the iterators. Programs end in reverse order of their start and the server last,
    // so that clients do not lose their display first. A second call, such as the destructor's
    // after an explicit Stop, finds nothing left to do.
    std::vector<pid_t> started = started_;
    for (auto it = started.rbegin(); it != started.rend(); ++it)
        if (*it != server_) Kill(*it);
    if (server_ > 0) Kill(server_);
    started_.clear();
    server_ = -1;
    if (!wayland_.empty()) std::filesystem::remove_all(wayland_);
    wayland_.clear();
    xauthority_.clear();
}

pid_t Desktop::Launch(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& log) {
    // The test's own session bus or none: never the one of whoever runs the tests.
    std::vector<std::string> entries, dropped = {"DISPLAY=",          "PORT_DISPLAY=",           "XDG_CONFIG_HOME=",
                                                 "PORT_RUNTIME_DIR=", "DBUS_SESSION_BUS_ADDRESS=", "XDG_RUNTIME_DIR="};
    if (!xauthority_.empty()) dropped.push_back("XAUTHORITY=");
    // What `env` sets or takes away replaces what this process has.
    for (const std::string& e : env) dropped.push_back(e.substr(0, e.find('=')) + "=");
    for (char** e = environ; *e != nullptr; ++e) {
        std::string entry = *e;
        if (std::none_of(dropped.begin(), dropped.end(), [&](const std::string& d) { return Starts(entry, d.c_str()); }))
            entries.push_back(entry);
    }
    if (display_ >= 0) entries.push_back("DISPLAY=" + Display());
    if (!xauthority_.empty()) entries.push_back("XAUTHORITY=" + xauthority_);
    for (const std::string& e : env)
        if (e.find('=') != std::string::npos) entries.push_back(e);
    // These vectors hold pointers into the strings of entries and argCopy, so neither may change
    // from here until the spawn. Both end with the null pointer that posix_spawnp needs.
    std::vector<char*> envp, args;
    for (auto& e : entries) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argCopy = argv;
    for (auto& a : argCopy) args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The log is appended to, so programs that share one, like the probes in Start, do not erase
    // each other's output. The actions run in order: standard output must be opened before
    // standard error is made a copy of it.
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    int failed = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) return -1;
    started_.push_back(pid);
    return pid;
}

pid_t Desktop::LaunchClock(const std::string& program, const std::string& home) {
    return Launch({program}, {"XDG_CONFIG_HOME=" + home + "/config", "PORT_RUNTIME_DIR=" + home + "/run"},
                  home + "/quorvane.log");
}

// Nothing is returned at the timeout, but also at once when waitpid fails, as for a pid that was
// already reaped. A death by signal is reported as a shell does it: SIGTERM, 15, gives 128 + 15 =
// 143.
std::optional<int> Desktop::WaitExit(pid_t pid, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            // Once reaped, the pid may be given to another process, so it must leave the list that
            // Stop signals.
            std::erase(started_, pid);
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (done < 0 || std::chrono::steady_clock::now() > deadline) return std::nullopt;
        std::this_thread::sleep_for(5ms);
    }
}

std::string Desktop::Tool(const std::string& command) const {
    if (xauthority_.empty()) return ToolOn(Display(), command);
    return ToolOn(Display(), "XAUTHORITY='" + xauthority_ + "' " + command);
}

std::string ToolOn(const std::string& display, const std::string& command) {
    // The shell applies the variable to the first command of the line only and the redirection to
    // the last, so `command` should be a single tool call. Errors are dropped: a tool that fails
    // looks like one that printed nothing.
    std::string line = "DISPLAY=" + display + " " + command + " 2>/dev/null";
    FILE* pipe = popen(line.c_str(), "r");
    if (pipe == nullptr) return "";
    std::string out;
    char buffer[65536];
    // Appending by length keeps zero bytes, which the binary picture read by Screenshot can
    // contain.
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    pclose(pipe);
    return out;
}

std::vector<unsigned long> Desktop::FindWindows(const std::string& windowClass) const {
    std::istringstream ids(Tool("xdotool search --class '^" + windowClass + "$'"));
    std::vector<unsigned long> windows;
    for (unsigned long id; ids >> id;) windows.push_back(id);
    return windows;
}

std::optional<unsigned long> Desktop::ViewableWindow(const std::string& windowClass,
                                                     std::chrono::milliseconds timeout) const {
    std::optional<unsigned long> found;
    // A window can vanish between the search and the look at it; GeometryOf then has no value, and
    // the default Geometry counts as not viewable. The loop does not stop at the first hit, which
    // is why the last one wins.
    WaitUntil(
        [&] {
            for (unsigned long w : FindWindows(windowClass))
                if (GeometryOf(w).value_or(Geometry{}).viewable) found = w;
            return found.has_value();
        },
        timeout);
    return found;
}

bool Desktop::NoneViewable(const std::string& windowClass,
                           std::chrono::milliseconds timeout) const {
    // This is true at the first moment when no such window is viewable, which includes a window
    // that has not appeared yet. To see a window go, a test must first have seen it with
    // ViewableWindow.
    return WaitUntil(
        [&] {
            for (unsigned long w : FindWindows(windowClass))
                if (GeometryOf(w).value_or(Geometry{}).viewable) return false;
            return true;
        },
        timeout);
}

std::vector<unsigned long> Desktop::ClientWindows() const {
    std::string list = RootProperty("_NET_CLIENT_LIST");
    std::vector<unsigned long> windows;
    // The ids come as a list like "0x1400003, 0x1600003". strtoul stops at the comma, and the
    // search goes on behind the "0x" just found.
    for (auto at = list.find("0x"); at != std::string::npos; at = list.find("0x", at + 2))
        windows.push_back(std::strtoul(list.c_str() + at, nullptr, 16));
    return windows;
}

std::optional<Geometry> Desktop::GeometryOf(unsigned long window) const {
    std::string info = Tool("xwininfo -id " + Hex(window));
    // No width line means that xwininfo could not describe the window, most likely because it is
    // gone.
    if (!LineValue(info, "Width:")) return std::nullopt;
    Geometry g;
    g.x = IntAfter(info, "Absolute upper-left X:");
    g.y = IntAfter(info, "Absolute upper-left Y:");
    g.width = IntAfter(info, "Width:");
    g.height = IntAfter(info, "Height:");
    g.viewable = info.find("Map State: IsViewable") != std::string::npos;
    g.overrideRedirect = info.find("Override Redirect State: yes") != std::string::npos;
    return g;
}

std::string Desktop::Property(unsigned long window, const std::string& name) const {
    std::string out = Tool("xprop -id " + Hex(window) + " " + name);
    if (out.find("not found") != std::string::npos || out.find("no such atom") != std::string::npos) return "";
    auto close = out.find(')');
    // The search starts at the ')' that closes the type and takes the first separator after it:
    // WM_CLASS(STRING) = "a", "b" yields "a", "b" with the quotes kept.
    auto at = out.find_first_of("=:", close == std::string::npos ? 0 : close);
    if (at == std::string::npos) return "";
    std::string value = out.substr(at + 1);
    while (!value.empty() && (value.back() == '\n' || value.back() == ' ')) value.pop_back();
    while (!value.empty() && value.front() == ' ') value.erase(0, 1);
    return value;
}

std::string Desktop::RootProperty(const std::string& name) const {
    std::string out = Tool("xprop -root " + name);
    // xprop prints plain values after " = " but window ids after ": window id". An unset property
    // has neither, and the empty result is what the waits for a window manager rely on.
    auto at = out.find(" = ");
    if (at == std::string::npos) at = out.find(": window id");
    return at == std::string::npos ? "" : out.substr(at + 3);
}

unsigned long Desktop::ParentOf(unsigned long window) const {
    auto value = LineValue(Tool("xwininfo -children -id " + Hex(window)), "Parent window id:");
    return value ? std::strtoul(value->c_str(), nullptr, 16) : 0;
}

unsigned long Desktop::Root() const {
    auto value = LineValue(Tool("xwininfo -root"), "Window id:");
    return value ? std::strtoul(value->c_str(), nullptr, 16) : 0;
}

Picture PictureFromPpm(const std::string& ppm) {
    Picture picture;
    std::istringstream header(ppm);
    std::string magic;
    int maxValue = 0;
    header >> magic >> picture.width >> picture.height >> maxValue;
    // Exactly one whitespace byte separates the header from the pixels. For "P6\n2 1\n255\n" the
    // offset is 11, and the two pixels need 11 + 6 = 17 bytes in all; a shorter text gives an
    // empty picture.
    header.get();
    size_t offset = static_cast<size_t>(header.tellg());
    size_t count = static_cast<size_t>(picture.width) * picture.height;
    if (magic != "P6" || maxValue != 255 || ppm.size() < offset + count * 3) return Picture{};
    picture.pixels.resize(count);
    // The bytes must be read as unsigned, or values from 0x80 up would spread their sign bit over
    // the other colours. Bytes 12 34 56 (hex) become 0x123456.
    auto bytes = reinterpret_cast<const unsigned char*>(ppm.data() + offset);
    for (size_t i = 0; i < count; ++i)
        picture.pixels[i] = (bytes[3 * i] << 16) | (bytes[3 * i + 1] << 8) | bytes[3 * i + 2];
    return picture;
}

std::optional<std::pair<int, int>> FindIn(const Picture& whole, const Picture& part) {
    // An empty part would match at (0, 0) of any picture, so a failed screenshot would pass as
    // found.
    if (part.width == 0 || part.height == 0) return std::nullopt;
    // Scans from the top and then from the left, so the topmost match is returned, and the
    // leftmost in its row. A part larger than the whole never enters the loops.
    for (int y = 0; y + part.height <= whole.height; ++y)
        for (int x = 0; x + part.width <= whole.width; ++x) {
            bool same = true;
            for (int row = 0; row < part.height && same; ++row)
                for (int col = 0; col < part.width && same; ++col)
                    same = whole.At(x + col, y + row) == part.At(col, row);
            if (same) return std::pair{x, y};
        }
    return std::nullopt;
}

Picture Desktop::Screenshot() const {
    // The depth of 8 makes the maximum value 255, the only one PictureFromPpm accepts. When import
    // fails, the output is empty and so is the picture.
    return PictureFromPpm(Tool("import -window root -depth 8 ppm:-"));
}

bool Desktop::SavePng(const Picture& picture, const std::string& path) const {
    std::string line = "convert ppm:- png:'" + path + "'";
    FILE* pipe = popen(line.c_str(), "w");
    if (pipe == nullptr) return false;
    std::fprintf(pipe, "P6\n%d %d\n255\n", picture.width, picture.height);
    for (uint32_t p : picture.pixels) {
        unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                                static_cast<unsigned char>(p)};
        std::fwrite(rgb, 1, 3, pipe);
    }
    // pclose flushes the remaining pixels, waits for convert and gives its exit status, so true
    // means that convert itself reported success.
    return pclose(pipe) == 0;
}

}  // namespace x11test
