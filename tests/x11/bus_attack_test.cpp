// The clock against a hostile or dead session bus and hostile clients on
// it: the host program on Xvfb, each bus of the test's own (a socket that
// accepts and never answers, a stopped dbus-daemon, a watcher that never
// answers, a daemon restarted under it), and scripts of ours calling the
// clock's item (tests/x11/bus_attacker.py) beside xfce4-panel's tray, and
// sockets whose backlog is full, where connecting at all waits.
// Each row checks what a user would see (the window, the ticks, one dialog,
// the place saved at the end, the item still on the bus) with generous
// time, and prints its figures as "figure ..." lines for
// bench/x11/bus_attacks.sh, which runs the table against an earlier build too
// ($QUORVANE_PROGRAM names the program to run).
#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <thread>

#include <gtest/gtest.h>

#include "desktop.h"
#include "second_watch.h"
#include "session_bus.h"
#include "support/program_fixture.h"

namespace {

using namespace x11test;
using Clock = std::chrono::steady_clock;

const char kAttacker[] = QUORVANE_SOURCE_DIR "/tests/x11/bus_attacker.py";
const char kWatcher[] = QUORVANE_SOURCE_DIR "/tests/x11/bare_watcher.py";

std::string Program() {
    const char* chosen = std::getenv("QUORVANE_PROGRAM");
    return chosen != nullptr && *chosen != '\0' ? chosen : QUORVANE_BINARY_DIR "/src/quorvane";
}

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

long ResidentKb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

void Figure(const std::string& table, const std::string& row, const std::string& what,
            double value) {
    std::printf("figure %s | %s | %s | %.0f\n", table.c_str(), row.c_str(), what.c_str(), value);
    std::fflush(stdout);
}

bool HaveTools() {
    return ToolsInstalled(
               {"Xvfb", "openbox", "xdotool", "xwininfo", "dbus-daemon", "xfce4-panel", "gdbus"}) &&
           std::system("/usr/bin/python3 -c 'import dbus, gi' 2>/dev/null") == 0;
}

class ClockUnderAttack : public support::ProgramTest {
  protected:
    void SetUp() override {
        support::ProgramTest::SetUp();
        if (!HaveTools())
            GTEST_SKIP() << "the tools are not installed (scripts/setup.sh installs them)";
        ASSERT_TRUE(desktop_.Start(Home(), Desktop::Shell::WindowManager)) << desktop_.Problem();
    }
    void TearDown() override {
        desktop_.Stop();
        support::ProgramTest::TearDown();
    }

    // Starts the clock with `env` added; the time until its window was seen.
    double StartClock(std::vector<std::string> env, const std::string& log) {
        env.push_back("XDG_CONFIG_HOME=" + Home() + "/config");
        env.push_back("PORT_RUNTIME_DIR=" + Home() + "/run");
        auto start = Clock::now();
        pid_ = desktop_.Launch({Program()}, env, Home() + "/" + log);
        window_ = 0;
        WaitUntil(
            [&] {
                auto windows = desktop_.FindWindows("QuorvaneClass");
                window_ = windows.empty() ? 0 : windows.front();
                return window_ != 0 && desktop_.GeometryOf(window_).value_or(Geometry{}).viewable;
            },
            30s);
        return MsSince(start);
    }
    // The seconds the face showed over `duration`, judged.
    Timekeeping WatchTicks(std::chrono::milliseconds duration) {
        int64_t from = WallNowUs();
        auto changes = WatchSeconds(desktop_.Display(), {{"quorvane", window_, Face::Quorvane}},
                                    duration, std::chrono::microseconds(5000));
        return Judge(changes.empty() ? std::vector<SecondChange>{} : changes[0], from + 1'000'000,
                     WallNowUs());
    }
    // Drags the face by its middle to (x, y) as a person would.
    void DragTo(int x, int y) {
        Geometry g = desktop_.GeometryOf(window_).value_or(Geometry{});
        int fromX = g.x + 25, fromY = g.y + 25;
        std::string steps;
        for (int i = 1; i <= 8; ++i)
            steps += " mousemove " + std::to_string(fromX + (x + 25 - fromX) * i / 8) + " " +
                     std::to_string(fromY + (y + 25 - fromY) * i / 8) + " sleep 0.03";
        desktop_.Tool("xdotool mousemove " + std::to_string(fromX) + " " + std::to_string(fromY) +
                      " mousedown 1" + steps + " mouseup 1");
    }
    // SIGTERM, as a session manager's stop: the time until it ended, and its code.
    std::pair<double, std::optional<int>> Terminate() {
        auto start = Clock::now();
        kill(pid_, SIGTERM);
        auto code = desktop_.WaitExit(pid_, 15s);
        double ms = MsSince(start);
        if (!code) kill(pid_, SIGKILL), desktop_.WaitExit(pid_, 10s);
        return {ms, code};
    }
    pid_t Attacker(const std::vector<std::string>& args, const std::vector<std::string>& env,
                   const std::string& log) {
        std::vector<std::string> argv = {"/usr/bin/python3", kAttacker};
        argv.insert(argv.end(), args.begin(), args.end());
        return desktop_.Launch(argv, env, Home() + "/" + log);
    }
    size_t DialogsOpen() {
        size_t open = 0;
        for (unsigned long w : desktop_.FindWindows("#32770"))
            if (desktop_.GeometryOf(w).value_or(Geometry{}).viewable) ++open;
        return open;
    }

    Desktop desktop_;
    pid_t pid_ = -1;
    unsigned long window_ = 0;
};

// A bus that holds nothing up: the window comes, the clock ticks, and a
// SIGTERM saves the place the face was dragged to and ends it, whatever
// the bus does; the figures beside those of a start with no bus at all.
TEST_F(ClockUnderAttack, NoBusHoldsTheWindowTheTickOrTheEnd) {
    enum class Peer { None, Silent, FullUnix, FullTcp, Stopped, MuteWatcher };
    const struct {
        const char* what;
        Peer peer;
        int x, y;  // where the face is dragged before the end
    } rows[] = {
        {"no bus at all", Peer::None, 300, 200},
        {"a socket that accepts and never answers", Peer::Silent, 320, 220},
        {"a unix socket whose listen backlog is full", Peer::FullUnix, 330, 230},
        {"a TCP port on 127.0.0.1 whose listen backlog is full", Peer::FullTcp, 335, 235},
        {"a stopped dbus-daemon", Peer::Stopped, 340, 240},
        {"a watcher that never answers and says a host came every 200 ms", Peer::MuteWatcher, 360,
         260},
    };
    double reference = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        std::string dir = Home() + "/peer-" + std::to_string(&row - rows);
        std::filesystem::create_directories(dir + "/run");
        std::filesystem::permissions(dir + "/run", std::filesystem::perms::owner_all);
        SessionBus bus(desktop_);
        std::vector<std::string> env = {"DBUS_SESSION_BUS_ADDRESS",
                                        "XDG_RUNTIME_DIR=" + dir + "/run"};
        pid_t peer = -1;
        if (row.peer == Peer::Silent) {
            std::string socket = dir + "/run/bus";
            peer = Attacker({"silent", socket}, {}, "silent.log");
            ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(socket); }, 10s));
            env = {"DBUS_SESSION_BUS_ADDRESS=unix:path=" + socket,
                   "XDG_RUNTIME_DIR=" + dir + "/run"};
        } else if (row.peer == Peer::FullUnix || row.peer == Peer::FullTcp) {
            // A connect there waits for room that never comes.
            std::string name = "full-" + std::to_string(&row - rows) + ".log";
            std::string log = Home() + "/" + name;
            peer =
                Attacker({"full", row.peer == Peer::FullTcp ? "tcp" : dir + "/run/bus"}, {}, name);
            ASSERT_TRUE(
                WaitUntil([&] { return ReadAll(log).find('\n') != std::string::npos; }, 10s));
            std::string said = ReadAll(log);
            ASSERT_EQ(said.rfind("address ", 0), 0u) << said;
            env = {"DBUS_SESSION_BUS_ADDRESS=" + said.substr(8, said.find('\n') - 8),
                   "XDG_RUNTIME_DIR=" + dir + "/run"};
        } else if (row.peer != Peer::None) {
            ASSERT_TRUE(bus.Start(dir + "/bus")) << bus.Problem();
            env = bus.Env();
            if (row.peer == Peer::Stopped) kill(bus.Daemon(), SIGSTOP);
            if (row.peer == Peer::MuteWatcher) {
                peer = desktop_.Launch({"/usr/bin/python3", kWatcher, "--mute"}, bus.Env(),
                                       Home() + "/mute.log");
                ASSERT_TRUE(WaitUntil(
                    [&] {
                        auto names = bus.Names();
                        return std::count(names.begin(), names.end(),
                                          "org.kde.StatusNotifierWatcher") > 0;
                    },
                    10s));
            }
        }
        double shown = StartClock(env, "clock.log");
        EXPECT_NE(window_, 0u) << "no window";
        if (row.peer == Peer::None) reference = shown;
        Figure("hold", row.what, "window shown, ms", shown);
        Figure("hold", row.what, "window shown beyond no bus, ms", shown - reference);
        if (window_ != 0) {
            Timekeeping ticks = WatchTicks(3500ms);
            EXPECT_GE(ticks.delaysMs.size(), 1u) << "the clock does not tick";
            Figure("hold", row.what, "ticks late, worst ms", ticks.WorstMs());
            Figure("hold", row.what, "seconds skipped", ticks.skipped);
            Figure("hold", row.what, "seconds shown in 2.5 s",
                   static_cast<double>(ticks.delaysMs.size()));
            DragTo(row.x, row.y);
            EXPECT_TRUE(WaitUntil(
                [&] {
                    auto g = desktop_.GeometryOf(window_);
                    return g && g->x == row.x && g->y == row.y;
                },
                10s));
        }
        auto [endMs, code] = Terminate();
        EXPECT_EQ(code, 0);
        EXPECT_EQ(support::ReadDword("x"), row.x);
        EXPECT_EQ(support::ReadDword("y"), row.y);
        Figure("hold", row.what, "SIGTERM to exit, ms", endMs);
        if (row.peer == Peer::Stopped) kill(bus.Daemon(), SIGCONT);
        if (peer > 0) kill(peer, SIGKILL), desktop_.WaitExit(peer, 10s);
    }
}

// The bus goes away and comes back: the clock connects again by itself and
// its item is registered with the new watcher.
TEST_F(ClockUnderAttack, ARestartedBusIsFoundAgainAndTheItemRegisteredAgain) {
    SessionBus bus(desktop_);
    ASSERT_TRUE(bus.Start(Home() + "/bus")) << bus.Problem();
    const char* watcher = kWatcher;
    desktop_.Launch({"/usr/bin/python3", watcher, "--host"}, bus.Env(), Home() + "/watcher.log");
    ASSERT_TRUE(WaitUntil(
        [&] {
            return !bus.Call("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                             "org.freedesktop.DBus.Peer.Ping")
                        .empty();
        },
        10s));
    StartClock(bus.Env(), "clock.log");
    ASSERT_NE(window_, 0u);
    ASSERT_TRUE(WaitUntil([&] { return bus.RegisteredItems().size() == 1; }, 20s));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(bus.Restart()) << bus.Problem();
        auto back = Clock::now();
        desktop_.Launch({"/usr/bin/python3", watcher, "--host"}, bus.Env(),
                        Home() + "/watcher.log");
        bool again = WaitUntil([&] { return bus.RegisteredItems().size() == 1; }, 30s);
        EXPECT_TRUE(again) << "the item was not registered again";
        Figure("hold", "the daemon restarted", "bus back to item registered, ms", MsSince(back));
    }
    EXPECT_EQ(Terminate().second, 0);
}

// A connect that never comes back (the bus's backlog full) is given up
// without a second one started beside it however often it is retried;
// once the socket is a working bus, the clock finds it and its item is
// registered.
TEST_F(ClockUnderAttack, AConnectThatHangsIsTriedOnceAtATimeAndAWorkingBusThereFoundAfter) {
    std::string dir = Home() + "/stuck";
    std::filesystem::create_directories(dir + "/run");
    std::filesystem::permissions(dir + "/run", std::filesystem::perms::owner_all);
    pid_t full = Attacker({"full", dir + "/run/bus"}, {}, "full.log");
    ASSERT_TRUE(WaitUntil([&] { return !ReadAll(Home() + "/full.log").empty(); }, 10s));
    SessionBus bus(desktop_);
    StartClock({"DBUS_SESSION_BUS_ADDRESS=unix:path=" + dir + "/run/bus",
                "XDG_RUNTIME_DIR=" + dir + "/run"},
               "clock.log");
    ASSERT_NE(window_, 0u);
    // Past the connect's deadline and several retries: the main thread and
    // the one connect, no more.
    std::this_thread::sleep_for(13s);
    auto threads = std::distance(
        std::filesystem::directory_iterator("/proc/" + std::to_string(pid_) + "/task"),
        std::filesystem::directory_iterator());
    EXPECT_LE(threads, 2);
    Figure("hold", "a connect that hangs, after 13 s", "threads", static_cast<double>(threads));
    kill(full, SIGKILL), desktop_.WaitExit(full, 10s);
    std::filesystem::remove(dir + "/run/bus");
    ASSERT_TRUE(bus.Start(dir)) << bus.Problem();
    desktop_.Launch({"/usr/bin/python3", kWatcher, "--host"}, bus.Env(), Home() + "/watcher.log");
    auto back = Clock::now();
    EXPECT_TRUE(WaitUntil([&] { return bus.RegisteredItems().size() == 1; }, 30s))
        << "the item was not registered on the working bus";
    Figure("hold", "a connect that hangs, then a working bus there",
           "bus up to item registered, ms", MsSince(back));
    EXPECT_EQ(Terminate().second, 0);
}

// Clients of the bus, on a bus with xfce4-panel's tray: nothing they send
// crashes the clock, stops its tick, opens more than one dialog, takes it
// off the bus or makes its memory grow.
TEST_F(ClockUnderAttack, NoClientCrashesFreezesOrConfusesIt) {
    SessionBus bus(desktop_);
    ASSERT_TRUE(bus.Start(Home() + "/bus")) << bus.Problem();
    ASSERT_TRUE(bus.StartPanel()) << bus.Problem();
    const struct {
        const char* what;
        const char* kind;
        int count;
        int clients;
    } rows[] = {
        {"an EventGroup of 8,000 clicks on the version item", "eventgroup", 8000, 1},
        {"8,000 Event calls clicking the version item", "events", 8000, 1},
        {"GetGroupProperties with 800,000 copies of one id", "oversized", 800000, 1},
        {"GetGroupProperties with 60,000 ids x 40,000 names", "group-properties", 60000, 1},
        {"two clients with 20,000 calls each outstanding", "flood", 20000, 2},
        {"AboutToShowGroup with a million zeros", "about-to-show-group", 1000000, 1},
        // Last: where forgeries are believed, the watcher is left listing dead items.
        {"10,001 forged NameOwnerChanged signals", "forged", 10001, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        StartClock(bus.Env(), std::string("clock-") + row.kind + ".log");
        ASSERT_NE(window_, 0u);
        std::string ours = "org.kde.StatusNotifierItem-" + std::to_string(pid_) + "-";
        auto listed = [&] {
            for (const std::string& item : bus.RegisteredItems())
                if (item.rfind(ours, 0) == 0) return true;
            return false;
        };
        ASSERT_TRUE(WaitUntil(listed, 20s));
        long before = ResidentKb(pid_);
        std::vector<pid_t> attackers;
        for (int c = 0; c < row.clients; ++c)
            attackers.push_back(
                Attacker({"attack", row.kind, std::to_string(row.count)}, bus.Env(),
                         std::string("attack-") + row.kind + std::to_string(c) + ".log"));
        // Watched from the moment the attack goes out.
        WaitUntil(
            [&] {
                for (int c = 0; c < row.clients; ++c)
                    if (ReadAll(Home() + "/attack-" + row.kind + std::to_string(c) + ".log")
                            .find("sending") == std::string::npos)
                        return false;
                return true;
            },
            60s);
        auto start = Clock::now();
        // The version dialog covers the face, whose pixels are then not to
        // be had: where the attack opens one, the ticks are watched once the
        // dialog is closed again, as a person would close it.
        bool opensDialog = std::string(row.kind).rfind("event", 0) == 0;
        Timekeeping ticks;
        if (!opensDialog) ticks = WatchTicks(4000ms);
        for (pid_t a : attackers) desktop_.WaitExit(a, 120s);
        double answered = MsSince(start);
        std::string said = ReadAll(Home() + "/attack-" + row.kind + "0.log");
        std::this_thread::sleep_for(500ms);
        size_t dialogs = DialogsOpen();
        auto ended = desktop_.WaitExit(pid_, 1ms);
        if (opensDialog && !ended.has_value()) {
            desktop_.Tool("xdotool key Return");
            desktop_.NoneViewable("#32770", 5s);
            ticks = WatchTicks(4000ms);
        }
        bool alive = !ended.has_value();
        EXPECT_TRUE(alive) << "the clock ended with " << ended.value_or(0);
        Figure("clients", row.what, "ended by itself (0: no; else its code)", ended.value_or(0));
        EXPECT_GE(ticks.delaysMs.size(), 2u) << "the clock did not tick";
        EXPECT_LE(dialogs, 1u);
        EXPECT_TRUE(WaitUntil(listed, 30s)) << "off the bus";
        EXPECT_EQ(bus.RegisteredItems().size(), 1u) << "items listed that the clock does not have";
        long after = ResidentKb(pid_);
        Figure("clients", row.what, "ticks late, worst ms", ticks.WorstMs());
        Figure("clients", row.what, "seconds skipped", ticks.skipped);
        Figure("clients", row.what, "seconds shown in 3 s",
               static_cast<double>(ticks.delaysMs.size()));
        Figure("clients", row.what, "dialogs open", static_cast<double>(dialogs));
        // The attacker's own figure: from its first call to the clock's
        // answer to a call sent after the attack.
        double seconds = -1;
        if (size_t at = said.find("done "); at != std::string::npos)
            seconds = std::atof(said.c_str() + at + 5);
        Figure("clients", row.what, "attack answered after, ms", seconds * 1000);
        Figure("clients", row.what, "attackers ended after, ms", answered);
        Figure("clients", row.what, "items the watcher lists",
               static_cast<double>(bus.RegisteredItems().size()));
        Figure("clients", row.what, "resident growth, kB", static_cast<double>(after - before));
        if (said.find("done") == std::string::npos)
            std::printf("attacker said: %s\n", said.c_str());
        if (!alive) continue;
        auto [endMs, code] = Terminate();
        EXPECT_EQ(code, 0);
        Figure("clients", row.what, "SIGTERM to exit, ms", endMs);
    }
}

// Exit chosen in the panel's menu while the version dialog is open ends the
// clock as it does from the clock's own menu, and the place is saved.
TEST_F(ClockUnderAttack, ExitChosenInThePanelWhileTheVersionDialogIsOpenEndsTheClock) {
    SessionBus bus(desktop_);
    ASSERT_TRUE(bus.Start(Home() + "/bus")) << bus.Problem();
    ASSERT_TRUE(bus.StartPanel()) << bus.Problem();
    StartClock(bus.Env(), "clock.log");
    ASSERT_NE(window_, 0u);
    ASSERT_TRUE(WaitUntil([&] { return bus.RegisteredItems().size() == 1; }, 20s));
    DragTo(400, 300);
    ASSERT_TRUE(WaitUntil(
        [&] {
            auto g = desktop_.GeometryOf(window_);
            return g && g->x == 400;
        },
        10s));
    pid_t version = Attacker({"attack", "click", "2"}, bus.Env(), "version.log");
    desktop_.WaitExit(version, 30s);
    ASSERT_TRUE(WaitUntil([&] { return DialogsOpen() == 1; }, 10s)) << "no version dialog";
    pid_t exit = Attacker({"attack", "click", "4"}, bus.Env(), "exit.log");
    EXPECT_EQ(desktop_.WaitExit(pid_, 20s), 0);
    desktop_.WaitExit(exit, 30s);
    EXPECT_EQ(support::ReadDword("x"), 400);
    EXPECT_EQ(support::ReadDword("y"), 300);
}

}  // namespace

namespace {

size_t CountOf(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

}  // namespace

// However often clients ask for the menu (GetLayout, AboutToShow,
// AboutToShowGroup), the icon's owner gets the right click that tells the
// layer its menu at most once while the menus stay as they are; and an
// owner that removes its icon in the click a host's menu gives it gets
// that click once, however many the host sends.
TEST_F(ClockUnderAttack, TheOwnerIsAskedForItsMenuOncePerRevisionAndMayRemoveItsIconInAClick) {
    SessionBus bus(desktop_);
    ASSERT_TRUE(bus.Start(Home() + "/bus")) << bus.Problem();
    ASSERT_TRUE(bus.StartPanel()) << bus.Problem();
    auto [probe, fifo, probeLog] = bus.LaunchTrayProbe(Home());
    ASSERT_GT(probe, 0);
    ASSERT_TRUE(WaitUntil([&] { return bus.RegisteredItems().size() == 1; }, 20s));
    size_t before = CountOf(ReadAll(probeLog), "0x205");
    for (const char* kind : {"about-to-show-group", "about-to-show", "flood"}) {
        pid_t attacker = Attacker({"attack", kind, "2000"}, bus.Env(), std::string(kind) + ".log");
        EXPECT_TRUE(desktop_.WaitExit(attacker, 60s).has_value());
    }
    size_t asked = CountOf(ReadAll(probeLog), "0x205") - before;
    // An owner that removes its icon in the click: one command, no crash,
    // and the icon back on the bus.
    int commands = open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(commands, 0);
    ASSERT_EQ(write(commands, "menu\n", 5), 5);
    ASSERT_TRUE(
        WaitUntil([&] { return ReadAll(probeLog).find("done menu") != std::string::npos; }, 10s));
    pid_t group = Attacker({"attack", "eventgroup", "8000"}, bus.Env(), "group.log");
    EXPECT_TRUE(desktop_.WaitExit(group, 60s).has_value());
    EXPECT_TRUE(WaitUntil([&] { return CountOf(ReadAll(probeLog), "command ") >= 1; }, 10s));
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(CountOf(ReadAll(probeLog), "command "), 1u);
    EXPECT_TRUE(WaitUntil([&] { return bus.RegisteredItems().size() == 1; }, 20s));
    Figure("clients", "2,000 AboutToShowGroup zeros, 2,000 AboutToShow and 2,000 GetLayout calls",
           "right clicks the owner got", static_cast<double>(asked));
    EXPECT_LE(asked, 1u);
    ASSERT_EQ(write(commands, "quit\n", 5), 5);
    EXPECT_EQ(desktop_.WaitExit(probe, 10s), 0);
    close(commands);
}
