// A session bus of the test's own (dbus-daemon in a temporary folder) and,
// on it, xfce4-panel with its status tray: a tray host nobody here wrote,
// which speaks both StatusNotifierItem (it is the watcher) and XEmbed.
// Looked at with gdbus, as any client of the bus would. The daemon and the
// panel are started through the Desktop, which ends them with itself.
#pragma once

#include <string>
#include <vector>

#include "desktop.h"

namespace x11test {

class SessionBus {
  public:
    explicit SessionBus(Desktop& desktop) : desktop_(desktop) {}

    // Starts dbus-daemon --session listening in `dir`; false (with the
    // reason in Problem()) when it does not come up.
    bool Start(const std::string& dir);
    // What a program on this bus is given: the bus's address, and folders
    // of the test's own for what the panel and its settings daemon keep.
    std::vector<std::string> Env() const;
    // xfce4-panel, one panel at the screen's top left with the status tray
    // alone on it; returns once the tray's watcher is on the bus.
    bool StartPanel();
    // Ends the panel and waits until its watcher has left the bus.
    bool StopPanel();
    const std::string& Problem() const { return problem_; }
    // The daemon, for a test that stops it or ends it; Restart ends it and
    // starts a new one at the same address, as a session's service manager would.
    pid_t Daemon() const { return daemon_; }
    bool Restart();

    // The tray probe (tray_probe.cpp) on this bus, its settings under
    // `home`: it takes its commands from the FIFO and writes what it saw to
    // the log. pid -1 when the FIFO cannot be made.
    struct Probe {
        pid_t pid = -1;
        std::string fifo, log;
    };
    Probe LaunchTrayProbe(const std::string& home);

    // gdbus call on this bus; what it prints.
    std::string Call(const std::string& destination, const std::string& path,
                     const std::string& method, const std::string& arguments = "") const;
    std::vector<std::string> Names() const;
    // The items the watcher lists ("name/path"), or nothing without it.
    std::vector<std::string> RegisteredItems() const;

  private:
    Desktop& desktop_;
    std::string dir_, address_, problem_;
    pid_t panel_ = -1;
    pid_t daemon_ = -1;
};

// "name/path" of a registered item, split.
std::string ServiceOf(const std::string& item);
std::string PathOf(const std::string& item);

}  // namespace x11test
