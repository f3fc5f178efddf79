// A desktop of the test's own: an Xvfb server on a free display, the openbox
// window manager and the trayer tray host, and the programs a test starts
// on it. Windows are looked at with the stock X tools (xwininfo, xprop,
// xdotool, import), as a person at the desktop would. Everything started
// here is ended when the Desktop goes.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace x11test {

using namespace std::chrono_literals;

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;  // x, y: absolute, on the screen
    bool viewable = false;
    bool overrideRedirect = false;
};

// A screenshot: 0x00RRGGBB, row by row.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    Picture Crop(int x, int y, int w, int h) const;
    bool Uniform() const;
};

// A binary PPM (P6, 8 bits) as a picture; empty when it is none.
Picture PictureFromPpm(const std::string& ppm);
// Where `part` appears in `whole`, exactly; nothing when it does not.
std::optional<std::pair<int, int>> FindIn(const Picture& whole, const Picture& part);

constexpr int kScreenWidth = 1280, kScreenHeight = 1024;

class Desktop {
public:
    Desktop() = default;
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;
    ~Desktop() { Stop(); }

    // What runs on the server besides the programs a test starts.
    enum class Shell { ServerOnly, WindowManager, WindowManagerAndTray };
    // Starts the server, then the shell; false (with the reason in
    // Problem()) when one of them does not come up.
    bool Start(const std::string& home, Shell shell = Shell::WindowManagerAndTray);
    // Options added to the server's command line at the next Start, such as
    // {"-extension", "MIT-SHM"} for a server without shared memory.
    std::vector<std::string> serverOptions;
    // The window manager the next Start runs (xfwm4 and mutter get a
    // session bus of their own: compositors.cpp).
    enum class WindowManager { Openbox, Xfwm4, Mutter };
    WindowManager windowManager = WindowManager::Openbox;
    // Before Start: the screen's size and the tray's height.
    void SetScreen(int width, int height) { width_ = width, height_ = height; }
    void SetTrayHeight(int height) { trayHeight_ = height; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Sets the X resources (RESOURCE_MANAGER on the root), as xrdb does.
    bool SetResources(const std::string& text) const;
    // Instead of Start: weston, the Wayland compositor, with its XWayland as
    // the X server; the X tools then speak to XWayland (weston.cpp). weston
    // shows its output in a window of an Xvfb of its own, whose pointer and
    // keyboard are weston's seat.
    bool StartWeston(const std::string& home);
    // The same with another compositor, on its X11 backend, nested the same
    // way (compositors.cpp): kwin_wayland, mutter and sway (run as an
    // unprivileged user when the test is root, as sway refuses root).
    enum class Compositor { Weston, Kwin, Mutter, Sway };
    bool StartCompositor(const std::string& home, Compositor which);
    // The compositor's own picture of its output (weston-screenshooter).
    Picture CompositorScreenshot() const;
    // Under weston: an X tool against the Xvfb weston's output is shown on
    // (xdotool there is real input to weston), and that screen's picture.
    std::string ScreenTool(const std::string& command) const;
    Picture ScreenPicture() const;
    // Puts weston's pointer at (x, y) of its output, on a window of
    // XWayland's, and waits until XWayland sees it there.
    bool PointerTo(int x, int y);
    void Stop();
    // trayer, on its own: for a desktop started without it, or again.
    bool StartTrayer();
    void StopTrayer();
    const std::string& Problem() const { return problem_; }
    std::string Display() const { return ":" + std::to_string(display_); }
    pid_t ServerPid() const { return server_; }

    // Starts a program on this desktop with `env` added (NAME=value, in
    // place of the same name in the test's environment) or taken away (NAME
    // alone), its output in `log`. PORT_DISPLAY and the test's session bus
    // are never passed on.
    pid_t Launch(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& log);
    // The clock (`program`) with its settings and runtime folders in `home`,
    // its output in home/quorvane.log.
    pid_t LaunchClock(const std::string& program, const std::string& home);
    // The exit code once `pid` has ended, or nothing after `timeout`.
    std::optional<int> WaitExit(pid_t pid, std::chrono::milliseconds timeout);
    // A session bus (dbus-daemon) listening in `dir`, `env` given to it and
    // so to the services it starts; its address, or empty.
    std::string StartBus(const std::string& dir, const std::vector<std::string>& env = {},
                         pid_t* daemon = nullptr);

    // Runs an X tool against this display; its standard output.
    std::string Tool(const std::string& command) const;
    // Windows whose WM_CLASS class is `windowClass`, by xdotool.
    std::vector<unsigned long> FindWindows(const std::string& windowClass) const;
    // A viewable window of that class once there is one (the last found),
    // or nothing after `timeout`.
    std::optional<unsigned long> ViewableWindow(const std::string& windowClass,
                                                std::chrono::milliseconds timeout) const;
    // Whether, within `timeout`, no window of that class is viewable.
    bool NoneViewable(const std::string& windowClass, std::chrono::milliseconds timeout) const;
    // The windows the window manager manages (_NET_CLIENT_LIST).
    std::vector<unsigned long> ClientWindows() const;
    std::optional<Geometry> GeometryOf(unsigned long window) const;
    // One property as xprop prints it after the '=' or ':' (empty when unset).
    std::string Property(unsigned long window, const std::string& name) const;
    std::string RootProperty(const std::string& name) const;
    unsigned long ParentOf(unsigned long window) const;
    unsigned long Root() const;
    // The whole screen now.
    Picture Screenshot() const;
    // Writes the picture as a PNG for a person to look at.
    bool SavePng(const Picture& picture, const std::string& path) const;

private:
    bool WaitForServer(int fd);
    void Kill(pid_t pid);
    std::string Outside() const;  // under weston: a point of the screen off its window
    bool LaunchWindowManager();   // windowManager, on the server just started
    // The Xvfb a compositor's output is shown on, and its runtime folder.
    bool StartNestingScreen(const std::string& home);
    // Once the compositor's XWayland is up: the pointer into its window.
    void EnterPointer();
    bool StartKwin();
    bool StartMutter();
    bool StartSway();
    bool FindXwayland(pid_t compositor, const std::string& name, const std::string& log);
    bool WindowManagerRuns(const std::string& name, const std::string& log);

    int display_ = -1;
    int screenDisplay_ = -1;  // under weston: the Xvfb its output window is on
    int width_ = kScreenWidth, height_ = kScreenHeight, trayHeight_ = 24;
    std::string wayland_;      // the compositor's runtime folder, under a compositor
    std::string xauthority_;   // the X server's cookie file, when it has one
    pid_t server_ = -1;
    pid_t trayer_ = -1;
    std::vector<pid_t> started_;
    std::string home_;
    std::string problem_;
};

std::string Hex(unsigned long window);
// Whether every one of `tools` is a command on the PATH.
bool ToolsInstalled(std::initializer_list<const char*> tools);
// Runs an X tool against `display`; its standard output.
std::string ToolOn(const std::string& display, const std::string& command);
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout);

}  // namespace x11test
