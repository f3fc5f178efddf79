// The test desktop as a Wayland session: weston and its XWayland, in a
// runtime folder of the test's own. weston runs on its X11 backend, its
// output a window of an Xvfb of the test's own: that server's pointer and
// keyboard are weston's seat, so input made there (xdotool) reaches the
// programs through the compositor as a person's would. weston picks a free
// X display for XWayland itself and says which in its log.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <sys/stat.h>

#include "desktop.h"

namespace x11test {
namespace {

// The screen is this much larger than weston's window at its top left,
// so that the pointer can come into the window from outside.
constexpr int kMargin = 16;

}  // namespace

bool Desktop::StartNestingScreen(const std::string& home) {
    int width = width_, height = height_;
    SetScreen(width + kMargin, height + kMargin);
    bool screen = Start(home, Shell::ServerOnly);
    SetScreen(width, height);
    if (!screen) return false;
    screenDisplay_ = display_;
    wayland_ = home + "/wayland";
    std::filesystem::create_directories(wayland_);
    chmod(wayland_.c_str(), 0700);  // as the session's runtime folder must be
    return true;
}

void Desktop::EnterPointer() {
    // Into the compositor's window, once it is there, from outside (see PointerTo).
    WaitUntil(
        [&] {
            std::string tree = ScreenTool("xwininfo -root -children");
            return tree.find(" child") != std::string::npos &&
                   tree.find(" 0 children") == std::string::npos;
        },
        5s);
    ScreenTool("xdotool mousemove " + Outside() + " sleep 0.2 mousemove " +
               std::to_string(width_ / 2) + " " + std::to_string(height_ / 2));
}

bool Desktop::StartWeston(const std::string& home) {
    if (!StartNestingScreen(home)) return false;
    std::string log = home + "/desktop/weston.log";
    pid_t weston =
        Launch({"weston", "--backend=x11-backend.so", "--use-pixman", "--xwayland", "--no-config",
                "--debug", "--idle-time=0", "--socket=quorvane-test",
                "--width=" + std::to_string(width_), "--height=" + std::to_string(height_)},
               {"XDG_RUNTIME_DIR=" + wayland_}, log);
    const std::regex listening("xserver listening on display :([0-9]+)");
    bool up = weston > 0 && WaitUntil(
                                [&] {
                                    std::ifstream in(log);
                                    std::stringstream text;
                                    text << in.rdbuf();
                                    std::smatch match;
                                    std::string said = text.str();
                                    if (!std::regex_search(said, match, listening)) return false;
                                    display_ = std::stoi(match[1]);
                                    return true;
                                },
                                15s);
    if (!up) {
        problem_ = "weston did not start with XWayland (see " + log + ")";
        return false;
    }
    EnterPointer();
    return true;
}

std::string Desktop::Outside() const {
    return std::to_string(width_ + kMargin / 2) + " " + std::to_string(height_ + kMargin / 2);
}

// A compositor takes the pointer's place from its coming into the
// compositor's window, and follows it from there by its moves: if XWayland
// does not see the pointer where it was put (on a window of its), it is
// taken out of the window and brought in again. A pixel off is near enough:
// sway maps the pointer into a window it centred at a half pixel one pixel
// short of where the X server has the window.
bool Desktop::PointerTo(int x, int y) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        ScreenTool("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y));
        auto near = [&] {
            int seenX = 0, seenY = 0;
            if (std::sscanf(Tool("xdotool getmouselocation").c_str(), "x:%d y:%d", &seenX, &seenY) != 2)
                return false;
            return std::abs(seenX - x) <= 1 && std::abs(seenY - y) <= 1;
        };
        if (WaitUntil(near, 1s)) return true;
        ScreenTool("xdotool mousemove " + Outside() + " sleep 0.2");
    }
    problem_ = "the compositor does not follow the pointer";
    return false;
}

std::string Desktop::ScreenTool(const std::string& command) const {
    return ToolOn(":" + std::to_string(screenDisplay_), command);
}

Picture Desktop::ScreenPicture() const {
    return PictureFromPpm(ScreenTool("import -window root -depth 8 ppm:-"))
        .Crop(0, 0, width_, height_);
}

Picture Desktop::CompositorScreenshot() const {
    std::string folder = home_ + "/desktop/screenshots";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::string line = "cd '" + folder + "' && XDG_RUNTIME_DIR='" + wayland_ +
                       "' WAYLAND_DISPLAY=quorvane-test weston-screenshooter >/dev/null 2>&1";
    if (std::system(line.c_str()) != 0) return Picture{};
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".png")
            return PictureFromPpm(Tool("convert '" + entry.path().string() + "' -depth 8 ppm:-"));
    return Picture{};
}

}  // namespace x11test
