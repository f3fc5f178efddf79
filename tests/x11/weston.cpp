// The test desktop as a Wayland session: weston with its headless backend
// and XWayland, in a runtime folder of the test's own. weston picks a free
// X display itself and says which in its log.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <sys/stat.h>

#include "desktop.h"

namespace x11test {

bool Desktop::StartWeston(const std::string& home) {
    home_ = home;
    std::filesystem::create_directories(home + "/desktop");
    wayland_ = home + "/wayland";
    std::filesystem::create_directories(wayland_);
    chmod(wayland_.c_str(), 0700);  // as the session's runtime folder must be
    std::string log = home + "/desktop/weston.log";
    server_ = Launch({"weston", "--backend=headless-backend.so", "--use-pixman", "--xwayland",
                      "--no-config", "--debug", "--idle-time=0", "--socket=quorvane-test",
                      "--width=" + std::to_string(width_), "--height=" + std::to_string(height_)},
                     {"XDG_RUNTIME_DIR=" + wayland_}, log);
    const std::regex listening("xserver listening on display :([0-9]+)");
    bool up = server_ > 0 && WaitUntil(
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
    if (!up) problem_ = "weston did not start with XWayland (see " + log + ")";
    return up;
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
