// The test's session bus and xfce4-panel on it.
#include "session_bus.h"

#include <filesystem>
#include <fstream>
#include <regex>
#include <csignal>
#include <sstream>

#include <sys/stat.h>

namespace x11test {
namespace {

// One panel, half the screen wide at its top left (trayer, when a test
// starts it, keeps the top right), holding only the status tray.
const char kPanelSettings[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="50"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="26"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
)";

std::vector<std::string> Quoted(const std::string& text) {
    std::vector<std::string> out;
    static const std::regex kQuoted("'([^']*)'");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), kQuoted);
         it != std::sregex_iterator(); ++it)
        out.push_back((*it)[1]);
    return out;
}

}  // namespace

bool SessionBus::Start(const std::string& dir) {
    dir_ = dir;
    for (const char* sub : {"/run", "/home", "/panel/xfce4/xfconf/xfce-perchannel-xml"})
        std::filesystem::create_directories(dir + sub);
    std::filesystem::permissions(dir + "/run", std::filesystem::perms::owner_all);
    std::ofstream(dir + "/panel/xfce4/xfconf/xfce-perchannel-xml/xfce4-panel.xml")
        << kPanelSettings;
    // The daemon's environment is that of the services it starts: xfconfd
    // finds the panel's settings in it.
    std::vector<std::string> env = Env();
    env.push_back("XDG_CONFIG_HOME=" + dir_ + "/panel");
    address_ = desktop_.StartBus(dir + "/run", env, &daemon_);
    if (address_.empty()) {
        problem_ = "dbus-daemon did not start";
        return false;
    }
    return true;
}

bool SessionBus::Restart() {
    kill(daemon_, SIGCONT);
    kill(daemon_, SIGTERM);
    desktop_.WaitExit(daemon_, 10s);
    std::filesystem::remove(dir_ + "/run/bus");
    return Start(dir_);
}

SessionBus::Probe SessionBus::LaunchTrayProbe(const std::string& home) {
    Probe probe{-1, home + "/probe.fifo", home + "/probe.log"};
    if (mkfifo(probe.fifo.c_str(), 0600) != 0) return probe;
    std::vector<std::string> env = Env();
    env.push_back("PORT_RUNTIME_DIR=" + home + "/run");
    probe.pid =
        desktop_.Launch({QUORVANE_BINARY_DIR "/tests/x11/tray_probe", probe.fifo}, env, probe.log);
    return probe;
}

std::vector<std::string> SessionBus::Env() const {
    return {"DBUS_SESSION_BUS_ADDRESS=unix:path=" + dir_ + "/run/bus",
            "XDG_RUNTIME_DIR=" + dir_ + "/run",
            "HOME=" + dir_ + "/home",
            "XDG_CACHE_HOME=" + dir_ + "/home/cache",
            "XDG_DATA_HOME=" + dir_ + "/home/data",
            "NO_AT_BRIDGE=1"};
}

bool SessionBus::StartPanel() {
    std::vector<std::string> env = Env();
    env.push_back("XDG_CONFIG_HOME=" + dir_ + "/panel");
    panel_ = desktop_.Launch({"xfce4-panel", "--disable-wm-check"}, env, dir_ + "/panel.log");
    auto watched = [&] {
        for (const std::string& name : Names())
            if (name == "org.kde.StatusNotifierWatcher") return true;
        return false;
    };
    if (panel_ <= 0 || !WaitUntil(watched, 20s)) {
        problem_ = "xfce4-panel's status tray did not come up (see " + dir_ + "/panel.log)";
        return false;
    }
    return true;
}

bool SessionBus::StopPanel() {
    if (panel_ <= 0) return true;
    kill(panel_, SIGTERM);
    desktop_.WaitExit(panel_, 10s);
    panel_ = -1;
    return WaitUntil(
        [&] {
            for (const std::string& name : Names())
                if (name == "org.kde.StatusNotifierWatcher") return false;
            return true;
        },
        10s);
}

std::string SessionBus::Call(const std::string& destination, const std::string& path,
                             const std::string& method, const std::string& arguments) const {
    return desktop_.Tool("gdbus call --address '" + address_ + "' --dest '" + destination +
                         "' --object-path '" + path + "' --method '" + method + "' -- " +
                         arguments);
}

std::vector<std::string> SessionBus::Names() const {
    return Quoted(
        Call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.ListNames"));
}

std::vector<std::string> SessionBus::RegisteredItems() const {
    return Quoted(Call("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                       "org.freedesktop.DBus.Properties.Get",
                       "org.kde.StatusNotifierWatcher RegisteredStatusNotifierItems"));
}

std::string ServiceOf(const std::string& item) {
    return item.substr(0, item.find('/'));
}
std::string PathOf(const std::string& item) {
    auto at = item.find('/');
    return at == std::string::npos ? "/StatusNotifierItem" : item.substr(at);
}

}  // namespace x11test
