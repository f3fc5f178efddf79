// The notification icon where the tray is a StatusNotifierItem host: the
// host program on Xvfb with a session bus of the test's own and
// xfce4-panel's status tray on it (the watcher, and an XEmbed tray too),
// or trayer alone. Looked at over the bus with gdbus and on the screen.
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "common/resource.h"
#include "desktop.h"
#include "resources/icon_group.h"
#include "session_bus.h"
#include "support/program_fixture.h"

namespace {

using namespace x11test;

const std::string kShots = QUORVANE_BINARY_DIR "/tests/x11/shots";
constexpr int kPanelWidth = kScreenWidth / 2, kPanelHeight = 26;

bool HaveTools() {
    return ToolsInstalled({"Xvfb", "openbox", "trayer", "xdotool", "xwininfo", "import", "convert",
                           "dbus-daemon", "xfce4-panel", "gdbus"});
}

// The smallest rectangle holding every pixel that differs; empty when none does.
Geometry Changed(const Picture& before, const Picture& after) {
    int left = after.width, top = after.height, right = -1, bottom = -1;
    for (int y = 0; y < std::min(before.height, after.height); ++y)
        for (int x = 0; x < std::min(before.width, after.width); ++x)
            if (before.At(x, y) != after.At(x, y)) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    if (right < 0) return Geometry{};
    return Geometry{left, top, right - left + 1, bottom - top + 1};
}

// IconPixmap as gdbus prints it: (<[(16, 16, [byte 0x00, ...]), ...]>,)
struct Pixmap {
    int width = 0, height = 0;
    std::vector<int> bytes;
};
std::vector<Pixmap> ParsePixmaps(const std::string& text) {
    // Scanned by hand: std::regex recurses per character, and these are long.
    std::vector<Pixmap> out;
    for (size_t at = text.find("(", 1); at != std::string::npos; at = text.find("(", at + 1)) {
        Pixmap p;
        int used = 0;
        if (std::sscanf(text.c_str() + at, "(%d, %d, [%n", &p.width, &p.height, &used) != 2 ||
            used == 0)
            continue;
        size_t end = text.find(']', at);
        for (size_t b = text.find("0x", at); b != std::string::npos && b < end;
             b = text.find("0x", b + 2))
            p.bytes.push_back(std::stoi(text.substr(b + 2, 2), nullptr, 16));
        out.push_back(std::move(p));
        at = end;
    }
    return out;
}

// What the protocol asks for: A, R, G, B of each pixel, transparent ones all zero.
Pixmap Expected(int side) {
    auto image =
        port::res::LoadIconImage(port::testing::Instance(), MAKEINTRESOURCEA(IDI_TRAY), side, side);
    Pixmap p{side, side, {}};
    if (!image) return p;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            uint32_t c = image->colour.At(x, y);
            bool clear = image->Transparent(x, y);
            for (int byte : {0xFF, static_cast<int>(c >> 16) & 0xFF,
                             static_cast<int>(c >> 8) & 0xFF, static_cast<int>(c) & 0xFF})
                p.bytes.push_back(clear ? 0 : byte);
        }
    return p;
}

class ClockWithStatusTray : public support::ProgramTest {
  protected:
    void SetUp() override {
        support::ProgramTest::SetUp();
        if (!HaveTools())
            GTEST_SKIP()
                << "the tray test tools are not installed (scripts/setup.sh installs them)";
        ASSERT_TRUE(desktop_.Start(Home(), Desktop::Shell::WindowManager)) << desktop_.Problem();
        ASSERT_TRUE(bus_.Start(Home() + "/bus")) << bus_.Problem();
        std::filesystem::create_directories(kShots);
    }
    void TearDown() override {
        desktop_.Stop();
        support::ProgramTest::TearDown();
    }

    unsigned long StartClock() {
        std::vector<std::string> env = bus_.Env();
        env.push_back("XDG_CONFIG_HOME=" + Home() + "/config");
        env.push_back("PORT_RUNTIME_DIR=" + Home() + "/run");
        pid_ =
            desktop_.Launch({QUORVANE_BINARY_DIR "/src/quorvane"}, env, Home() + "/quorvane.log");
        unsigned long window = 0;
        WaitUntil(
            [&] {
                auto windows = desktop_.FindWindows("QuorvaneClass");
                window = windows.empty() ? 0 : windows.front();
                return window != 0 && Where(window).viewable;
            },
            15s);
        return window;
    }
    std::optional<int> Terminate() {
        kill(pid_, SIGTERM);
        return desktop_.WaitExit(pid_, 10s);
    }
    Geometry Where(unsigned long window) {
        return desktop_.GeometryOf(window).value_or(Geometry{});
    }

    // The clock's item as the watcher lists it, once it is the only one.
    std::optional<std::string> RegisteredItem() {
        std::optional<std::string> item;
        WaitUntil(
            [&] {
                auto items = bus_.RegisteredItems();
                if (items.size() == 1) item = items.front();
                return item.has_value();
            },
            10s);
        return item;
    }
    std::string Property(const std::string& item, const std::string& name) {
        return bus_.Call(ServiceOf(item), PathOf(item), "org.freedesktop.DBus.Properties.Get",
                         "org.kde.StatusNotifierItem " + name);
    }
    bool ItemNamesOnTheBus() {
        for (const std::string& name : bus_.Names())
            if (name.rfind("org.kde.StatusNotifierItem-", 0) == 0) return true;
        return false;
    }
    // The icon's XEmbed windows (class "Quorvane"), docked or not.
    std::vector<unsigned long> XEmbedIcons() { return desktop_.FindWindows("Quorvane"); }
    std::optional<unsigned long> DockedIcon() {
        for (unsigned long w : XEmbedIcons())
            if (desktop_.ParentOf(w) != desktop_.Root() && Where(w).viewable) return w;
        return std::nullopt;
    }
    std::optional<Geometry> OpenMenu() {
        auto menu = desktop_.ViewableWindow("#32768", 5s);
        if (!menu) return std::nullopt;
        return Where(*menu);
    }
    bool MenuClosed() { return desktop_.NoneViewable("#32768", 5s); }
    Picture Panel() { return desktop_.Screenshot().Crop(0, 0, kPanelWidth, kPanelHeight); }
    // The panel once it has stopped changing (drawn, and its items laid out).
    Picture SettledPanel() {
        Picture last = Panel();
        WaitUntil(
            [&] {
                std::this_thread::sleep_for(300ms);
                Picture now = Panel();
                bool same = now.pixels == last.pixels;
                last = std::move(now);
                return same;
            },
            10s);
        return last;
    }

    Desktop desktop_;
    SessionBus bus_{desktop_};
    pid_t pid_ = -1;
};

TEST_F(ClockWithStatusTray,
       TheIconRegistersWithThePanelsWatcherAndTellsItsPicturesTipAndAStableId) {
    ASSERT_TRUE(bus_.StartPanel()) << bus_.Problem();
    Picture before = SettledPanel();
    ASSERT_NE(StartClock(), 0u);
    auto item = RegisteredItem();
    ASSERT_TRUE(item.has_value());
    EXPECT_TRUE(XEmbedIcons().empty()) << "a second icon, by XEmbed";
    EXPECT_EQ(Property(*item, "Category"), "(<'ApplicationStatus'>,)\n");
    EXPECT_EQ(Property(*item, "Status"), "(<'Active'>,)\n");
    EXPECT_EQ(Property(*item, "Title"), "(<'Quorvane'>,)\n");
    EXPECT_EQ(Property(*item, "ToolTip"), "(<('', @a(iiay) [], 'Quorvane', '')>,)\n");
    EXPECT_EQ(Property(*item, "ItemIsMenu"), "(<false>,)\n");
    std::string id = Property(*item, "Id");
    EXPECT_EQ(id, "(<'quorvane-1'>,)\n");
    // The 16 x 16 image the program gave, then the group's 32 x 32, with their transparency.
    auto pixmaps = ParsePixmaps(Property(*item, "IconPixmap"));
    ASSERT_EQ(pixmaps.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        Pixmap want = Expected(i == 0 ? 16 : 32);
        EXPECT_EQ(pixmaps[i].width, want.width);
        EXPECT_EQ(pixmaps[i].height, want.height);
        EXPECT_EQ(pixmaps[i].bytes, want.bytes) << "pixmap " << i;
        EXPECT_TRUE(std::count(want.bytes.begin(), want.bytes.end(), 0xFF) > 0);
    }
    EXPECT_EQ(pixmaps[0].bytes[0], 0) << "the corner is transparent";

    // On the screen: the panel shows it, and hovering it shows its tip.
    Geometry icon;
    bool shown = WaitUntil([&] { return (icon = Changed(before, Panel())).width > 0; }, 10s);
    if (!shown) desktop_.SavePng(desktop_.Screenshot(), kShots + "/sni-panel-missing.png");
    ASSERT_TRUE(shown) << "see " << kShots << "/sni-panel-missing.png";
    desktop_.SavePng(Panel(), kShots + "/sni-panel.png");
    EXPECT_LE(icon.width, kPanelHeight);
    Picture calm = desktop_.Screenshot();
    desktop_.Tool("xdotool mousemove " + std::to_string(icon.x + icon.width / 2) + " " +
                  std::to_string(icon.y + icon.height / 2));
    Geometry tip;
    EXPECT_TRUE(WaitUntil(
        [&] {
            Picture now = desktop_.Screenshot();
            tip =
                Changed(calm.Crop(0, kPanelHeight, 400, 100), now.Crop(0, kPanelHeight, 400, 100));
            return tip.width > 20;
        },
        10s))
        << "no tooltip under the icon";
    desktop_.SavePng(desktop_.Screenshot().Crop(0, 0, 400, kPanelHeight + 100),
                     kShots + "/sni-tooltip.png");

    // Gone from the watcher at the end; the same id at the next start.
    EXPECT_EQ(Terminate(), 0);
    EXPECT_TRUE(WaitUntil([&] { return bus_.RegisteredItems().empty(); }, 10s));
    ASSERT_NE(StartClock(), 0u);
    item = RegisteredItem();
    ASSERT_TRUE(item.has_value());
    EXPECT_EQ(Property(*item, "Id"), id);
    EXPECT_EQ(Terminate(), 0);
}

TEST_F(ClockWithStatusTray,
       ContextMenuOpensTheClocksMenuAtThePointKeptOnTheScreenAndTheOtherClicksDoNot) {
    ASSERT_TRUE(bus_.StartPanel()) << bus_.Problem();
    ASSERT_NE(StartClock(), 0u);
    auto item = RegisteredItem();
    ASSERT_TRUE(item.has_value());
    auto call = [&](const std::string& method, int x, int y) {
        return bus_.Call(ServiceOf(*item), PathOf(*item), "org.kde.StatusNotifierItem." + method,
                         std::to_string(x) + " " + std::to_string(y));
    };
    // A left or middle click on the platform's tray does nothing for the clock.
    for (const char* method : {"Activate", "SecondaryActivate"}) {
        SCOPED_TRACE(method);
        EXPECT_EQ(call(method, 600, 400), "()\n");
        std::this_thread::sleep_for(300ms);
        EXPECT_TRUE(MenuClosed());
    }
    const struct {
        int x, y;
        bool right, bottom;  // expected to stand against that edge instead of at the point
    } cases[] = {{600, 400, false, false}, {5000, -300, true, false}, {-50, 2000, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(call("ContextMenu", c.x, c.y), "()\n");
        auto menu = OpenMenu();
        ASSERT_TRUE(menu.has_value());
        if (c.x == 600)
            desktop_.SavePng(
                desktop_.Screenshot().Crop(menu->x, menu->y, menu->width, menu->height),
                kShots + "/sni-menu.png");
        EXPECT_EQ(menu->x,
                  c.right ? kScreenWidth - menu->width : std::clamp(c.x, 0, kScreenWidth - 1));
        EXPECT_EQ(menu->y,
                  c.bottom ? kScreenHeight - menu->height : std::clamp(c.y, 0, kScreenHeight - 1));
        desktop_.Tool("xdotool key Escape");
        EXPECT_TRUE(MenuClosed());
    }
    EXPECT_EQ(Terminate(), 0);
}

// The menu a host shows itself is the program's own: laid out from the
// menu its right click opens, with the state the program gave it, and an
// item chosen there does what the same item does in the program's popup.
TEST_F(ClockWithStatusTray, TheHostsMenuIsTheProgramsOwnAndAChosenItemDoesWhatItDoesThere) {
    ASSERT_TRUE(bus_.StartPanel()) << bus_.Problem();
    unsigned long clock = StartClock();
    ASSERT_NE(clock, 0u);
    auto item = RegisteredItem();
    ASSERT_TRUE(item.has_value());
    EXPECT_EQ(Property(*item, "Menu"), "(<objectpath '/MenuBar'>,)\n");
    auto menu = [&](const std::string& method, const std::string& arguments) {
        return bus_.Call(ServiceOf(*item), "/MenuBar", "com.canonical.dbusmenu." + method,
                         arguments);
    };
    auto layout = [&](int topmost) {
        return std::string("(0, {'children-display': <'submenu'>}, [<(1, {'label': "
                           "<'常に最前面に表示(_T)'>, 'toggle-type': <'checkmark'>, 'toggle-state': <") +
               std::to_string(topmost) + ">" +
               "}, @av [])>, <(2, {'label': <'ﾊﾞｰｼﾞｮﾝ情報(_A)'>}, @av [])>, <(3, {'type': "
               "<'separator'>}, @av [])>, <(4, {'label': <'終了(_X)'>}, @av [])>]))\n";
    };
    std::string first = menu("GetLayout", "0 -1 '[]'");
    EXPECT_NE(first.find(layout(1)), std::string::npos) << first;
    EXPECT_EQ(menu("GetProperty", "4 label"), "(<'終了(_X)'>,)\n");
    EXPECT_EQ(menu("GetGroupProperties", "'[3, 9]' '[\"type\"]'"),
              "([(3, {'type': <'separator'>})],)\n");
    EXPECT_EQ(menu("AboutToShow", "0"), "(false,)\n");

    // Bad calls are refused, and change nothing.
    for (const char* call : {"GetLayout 9 -1 '[]'", "GetProperty 9 label", "Event 9 clicked '<0>' 0",
                             "GetLayout zero"}) {
        SCOPED_TRACE(call);
        std::string text = call;
        size_t space = text.find(' ');
        EXPECT_EQ(menu(text.substr(0, space), text.substr(space + 1)), "") << "answered";
    }
    EXPECT_EQ(menu("EventGroup", "'[(9, \"clicked\", <0>, 0)]'"), "([9],)\n");

    // Always on top, chosen in the host's menu: the clock leaves the top
    // band and the host's copy of the menu is laid out again, unchecked.
    EXPECT_EQ(menu("Event", "1 clicked '<0>' 0"), "()\n");
    EXPECT_TRUE(WaitUntil(
        [&] { return desktop_.Property(clock, "_NET_WM_STATE").find("ABOVE") == std::string::npos; },
        5s));
    std::string second;
    EXPECT_TRUE(WaitUntil(
        [&] { return (second = menu("GetLayout", "0 -1 '[]'")).find(layout(0)) != std::string::npos; },
        5s))
        << second;
    EXPECT_NE(first.substr(0, 12), second.substr(0, 12)) << "the same revision";

    // The version dialog, then the end: the choice is saved.
    EXPECT_EQ(menu("Event", "2 clicked '<0>' 0"), "()\n");
    auto dialog = desktop_.ViewableWindow("#32770", 5s);
    ASSERT_TRUE(dialog.has_value()) << "no version dialog";
    // It has the keyboard, as after a choice in the program's popup.
    EXPECT_TRUE(WaitUntil(
        [&] { return std::strtoul(desktop_.Tool("xdotool getwindowfocus").c_str(), nullptr, 10) == *dialog; },
        5s));
    desktop_.Tool("xdotool key Return");
    EXPECT_TRUE(desktop_.NoneViewable("#32770", 5s));
    EXPECT_EQ(menu("Event", "4 clicked '<0>' 0"), "()\n");
    EXPECT_EQ(desktop_.WaitExit(pid_, 10s), 0);
    EXPECT_EQ(support::ReadDword("bDispOnTop"), 0);
}

// A right click on the icon in xfce4-panel's status tray: the panel opens
// the clock's menu at the icon, and an item chosen in it reaches the clock.
TEST_F(ClockWithStatusTray, ARightClickInThePanelOpensTheClocksMenuThere) {
    ASSERT_TRUE(bus_.StartPanel()) << bus_.Problem();
    Picture before = SettledPanel();
    unsigned long clock = StartClock();
    ASSERT_NE(clock, 0u);
    ASSERT_TRUE(RegisteredItem().has_value());
    Geometry icon;
    ASSERT_TRUE(WaitUntil([&] { return (icon = Changed(before, Panel())).width > 0; }, 10s));
    int x = icon.x + icon.width / 2, y = icon.y + icon.height / 2;
    // The menu below the panel, as it is drawn once it has opened.
    auto open = [&](const std::string& shot) {
        Picture calm = desktop_.Screenshot();
        desktop_.Tool("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) +
                      " click 3");
        Geometry menu;
        bool opened = WaitUntil(
            [&] {
                menu = Changed(calm.Crop(0, kPanelHeight, 400, 200),
                               desktop_.Screenshot().Crop(0, kPanelHeight, 400, 200));
                return menu.height > 40;
            },
            10s);
        desktop_.SavePng(desktop_.Screenshot().Crop(0, 0, 400, kPanelHeight + 200),
                         kShots + "/" + shot + ".png");
        EXPECT_TRUE(opened) << "no menu under the icon; see " << kShots << "/" << shot << ".png";
        // At the icon, under the pointer.
        EXPECT_LE(menu.x, x);
        EXPECT_GT(menu.x + menu.width, x);
        EXPECT_LE(menu.y, 2);
        std::this_thread::sleep_for(300ms);
        return desktop_.Screenshot().Crop(menu.x, kPanelHeight + menu.y, menu.width, menu.height);
    };
    Picture checked = open("sni-panel-menu");
    // The first item, always on top, by the keyboard: the clock leaves the
    // top band, and the menu shows it unchecked when it opens again.
    desktop_.Tool("xdotool key Down Return");
    EXPECT_TRUE(WaitUntil(
        [&] { return desktop_.Property(clock, "_NET_WM_STATE").find("ABOVE") == std::string::npos; },
        5s));
    Picture unchecked = open("sni-panel-menu-unchecked");
    EXPECT_NE(checked.pixels, unchecked.pixels);
    desktop_.Tool("xdotool key Escape");
    EXPECT_EQ(Terminate(), 0);
    EXPECT_EQ(support::ReadDword("bDispOnTop"), 0);
}

TEST_F(ClockWithStatusTray, WithoutAWatcherTheIconDocksInTrayerByXEmbed) {
    ASSERT_TRUE(desktop_.StartTrayer()) << desktop_.Problem();
    ASSERT_NE(StartClock(), 0u);
    std::optional<unsigned long> icon;
    ASSERT_TRUE(WaitUntil([&] { return (icon = DockedIcon()).has_value(); }, 10s));
    Geometry g = Where(*icon);
    desktop_.SavePng(desktop_.Screenshot().Crop(g.x, g.y, g.width, g.height),
                     kShots + "/sni-fallback-trayer.png");
    EXPECT_FALSE(ItemNamesOnTheBus());
    EXPECT_EQ(Terminate(), 0);
}

TEST_F(ClockWithStatusTray, AWatcherStartingLaterTakesTheIconAndItsEndGivesItBackToXEmbed) {
    ASSERT_NE(StartClock(), 0u);
    // No tray at all: the icon waits for one, on no bus.
    std::this_thread::sleep_for(1s);
    EXPECT_FALSE(DockedIcon().has_value());
    EXPECT_FALSE(ItemNamesOnTheBus());
    ASSERT_TRUE(bus_.StartPanel()) << bus_.Problem();
    auto item = RegisteredItem();
    ASSERT_TRUE(item.has_value());
    // The panel is an XEmbed tray too: the icon may dock there for a moment,
    // and must then be there once only, as the item.
    EXPECT_TRUE(WaitUntil([&] { return XEmbedIcons().empty(); }, 10s))
        << "a second icon, by XEmbed";
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(bus_.RegisteredItems().size(), 1u);
    EXPECT_TRUE(XEmbedIcons().empty());
    desktop_.SavePng(Panel(), kShots + "/sni-late-watcher.png");
    // The watcher goes: the icon is XEmbed's again, and docks in the next tray.
    ASSERT_TRUE(bus_.StopPanel());
    EXPECT_TRUE(WaitUntil([&] { return !ItemNamesOnTheBus(); }, 10s));
    ASSERT_TRUE(desktop_.StartTrayer()) << desktop_.Problem();
    std::optional<unsigned long> icon;
    EXPECT_TRUE(WaitUntil([&] { return (icon = DockedIcon()).has_value(); }, 10s))
        << "the icon was lost";
    EXPECT_EQ(XEmbedIcons().size(), 1u);
    if (icon) {
        Geometry g = Where(*icon);
        desktop_.SavePng(desktop_.Screenshot().Crop(g.x, g.y, g.width, g.height),
                         kShots + "/sni-back-to-trayer.png");
    }
    EXPECT_EQ(Terminate(), 0);
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

size_t CountOf(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// The probe's icon changed by NIM_MODIFY and clicked over the bus: the
// signals tell the host what changed, and each click reaches the owner as
// the platform's mouse messages with the cursor at the point.
// The processor time a process has had so far, user and system, in clock ticks.
long CpuTicks(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    for (int i = 3; i < 14; ++i) fields >> field;  // state ... cmajflt
    long user = 0, system = 0;
    fields >> user >> system;
    return user + system;
}

// On the bus the clock sleeps between its ticks, also once the deadline its
// connect had (10 s) is long past: nothing of the connect stays armed.
TEST_F(ClockWithStatusTray, OnTheBusTheClockSleepsBetweenItsTicks) {
    ASSERT_TRUE(bus_.StartPanel()) << bus_.Problem();
    ASSERT_NE(StartClock(), 0u);
    ASSERT_TRUE(RegisteredItem().has_value());
    std::this_thread::sleep_for(11s);
    long before = CpuTicks(pid_);
    std::this_thread::sleep_for(3s);
    long used = CpuTicks(pid_) - before;
    // A tick costs well under a millisecond; a loop that never waits takes the 3 s whole.
    EXPECT_LT(used, sysconf(_SC_CLK_TCK) / 2) << used << " ticks of processor time in 3 s";
    EXPECT_EQ(Terminate(), 0);
}

TEST_F(ClockWithStatusTray, ChangesAreSignalledAndClicksReachTheOwnerAsTheTraysMouseMessages) {
    ASSERT_TRUE(bus_.StartPanel()) << bus_.Problem();
    std::string signals = Home() + "/signals.log";
    desktop_.Launch({"dbus-monitor", "--address", "unix:path=" + Home() + "/bus/run/bus",
                     "type='signal',interface='org.kde.StatusNotifierItem'"},
                    {}, signals);
    auto [probe, fifo, probeLog] = bus_.LaunchTrayProbe(Home());
    ASSERT_GT(probe, 0);
    auto item = RegisteredItem();
    ASSERT_TRUE(item.has_value());
    int commands = open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(commands, 0);
    size_t done = 1;  // the first "add"
    auto command = [&](const std::string& line) {
        std::string text = line + "\n";
        ASSERT_EQ(write(commands, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        ++done;
        ASSERT_TRUE(WaitUntil([&] { return CountOf(ReadAll(probeLog), "done ") == done; }, 5s))
            << line;
    };
    auto signalled = [&](const char* member, size_t times) {
        return WaitUntil(
            [&] { return CountOf(ReadAll(signals), std::string("member=") + member) == times; },
            5s);
    };
    command("tip Quorvane 2");
    EXPECT_TRUE(signalled("NewTitle", 1));
    EXPECT_TRUE(signalled("NewToolTip", 1));
    EXPECT_EQ(Property(*item, "Title"), "(<'Quorvane 2'>,)\n");
    EXPECT_EQ(Property(*item, "ToolTip"), "(<('', @a(iiay) [], 'Quorvane 2', '')>,)\n");
    command("icon 32");
    EXPECT_TRUE(signalled("NewIcon", 1));
    auto pixmaps = ParsePixmaps(Property(*item, "IconPixmap"));
    ASSERT_FALSE(pixmaps.empty());
    EXPECT_EQ(pixmaps.front().width, 32);
    EXPECT_EQ(pixmaps.front().bytes, Expected(32).bytes);
    // A change to what it already shows tells nothing.
    command("tip Quorvane 2");
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(CountOf(ReadAll(signals), "member=NewTitle"), 1u);
    EXPECT_EQ(CountOf(ReadAll(signals), "member=NewIcon"), 1u);

    const struct {
        const char* method;
        int x, y;
        const char* expected;  // the callback messages, with the cursor then
    } clicks[] = {
        {"Activate", 10, 20, "notify 1 0x201 at 10,20\nnotify 1 0x202 at 10,20\n"},
        {"SecondaryActivate", 30, 40, "notify 1 0x207 at 30,40\nnotify 1 0x208 at 30,40\n"},
        {"ContextMenu", 600, 400, "notify 1 0x204 at 600,400\nnotify 1 0x205 at 600,400\n"},
        {"ContextMenu", 5000, -300, "notify 1 0x204 at 1279,0\nnotify 1 0x205 at 1279,0\n"},
    };
    for (const auto& click : clicks) {
        SCOPED_TRACE(click.method);
        size_t before = ReadAll(probeLog).size();
        EXPECT_EQ(bus_.Call(ServiceOf(*item), PathOf(*item),
                            std::string("org.kde.StatusNotifierItem.") + click.method,
                            std::to_string(click.x) + " " + std::to_string(click.y)),
                  "()\n");
        std::string said;
        WaitUntil([&] { return CountOf(said = ReadAll(probeLog).substr(before), "notify") >= 2; },
                  5s);
        EXPECT_EQ(said, click.expected);
    }

    // Deleted, it leaves the watcher; added again, it is there once.
    command("delete");
    EXPECT_TRUE(
        WaitUntil([&] { return bus_.RegisteredItems().empty() && !ItemNamesOnTheBus(); }, 10s));
    command("add");
    EXPECT_TRUE(RegisteredItem().has_value());
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(bus_.RegisteredItems().size(), 1u);
    command("quit");
    EXPECT_EQ(desktop_.WaitExit(probe, 10s), 0);
    close(commands);
}

// A tray that starts anew is announced to the owner with "TaskbarCreated",
// as the platform's shell announces itself: trayer restarted, xfce4-panel
// started in its place and restarted. The owner's add is refused (the
// layer moved the icon over already) and its NIM_MODIFY taken; the icon is
// there once after each.
TEST_F(ClockWithStatusTray, ANewTrayIsAnnouncedWithTaskbarCreatedAndTheIconStaysOne) {
    ASSERT_TRUE(desktop_.StartTrayer()) << desktop_.Problem();
    auto [probe, fifo, probeLog] = bus_.LaunchTrayProbe(Home());
    ASSERT_GT(probe, 0);
    ASSERT_TRUE(WaitUntil([&] { return DockedIcon().has_value(); }, 10s));
    const std::string kAnswer = "taskbar-created add=0 modify=1\n";
    auto announced = [&](size_t times) {
        return WaitUntil([&] { return CountOf(ReadAll(probeLog), kAnswer) >= times; }, 10s);
    };
    EXPECT_EQ(CountOf(ReadAll(probeLog), "taskbar-created"), 0u);

    desktop_.StopTrayer();
    ASSERT_TRUE(desktop_.StartTrayer()) << desktop_.Problem();
    EXPECT_TRUE(announced(1)) << ReadAll(probeLog);
    EXPECT_TRUE(WaitUntil([&] { return DockedIcon().has_value(); }, 10s));
    EXPECT_EQ(XEmbedIcons().size(), 1u);

    // The panel is a watcher and an XEmbed tray: one announcement or two.
    desktop_.StopTrayer();
    size_t before = CountOf(ReadAll(probeLog), kAnswer);
    ASSERT_TRUE(bus_.StartPanel()) << bus_.Problem();
    EXPECT_TRUE(announced(before + 1)) << ReadAll(probeLog);
    EXPECT_TRUE(RegisteredItem().has_value());
    before = CountOf(ReadAll(probeLog), kAnswer);
    ASSERT_TRUE(bus_.StopPanel());
    ASSERT_TRUE(bus_.StartPanel()) << bus_.Problem();
    EXPECT_TRUE(announced(before + 1)) << ReadAll(probeLog);
    EXPECT_TRUE(RegisteredItem().has_value());
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(bus_.RegisteredItems().size(), 1u);
    EXPECT_TRUE(XEmbedIcons().empty()) << "a second icon, by XEmbed";
    // Every announcement was answered the same way: never a second icon.
    std::string log = ReadAll(probeLog);
    EXPECT_EQ(CountOf(log, "taskbar-created"), CountOf(log, kAnswer)) << log;

    int commands = open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(commands, 0);
    ASSERT_EQ(write(commands, "quit\n", 5), 5);
    EXPECT_EQ(desktop_.WaitExit(probe, 10s), 0);
    close(commands);
}

// A watcher that no host serves would make the icon one nobody sees: the
// icon stays by XEmbed until the watcher says a host came.
TEST_F(ClockWithStatusTray, AWatcherWithoutAHostLeavesTheIconToXEmbedUntilAHostComes) {
    if (std::system("/usr/bin/python3 -c 'import dbus, gi' 2>/dev/null") != 0)
        GTEST_SKIP()
            << "python3-dbus and python3-gi are not installed (scripts/setup.sh installs them)";
    ASSERT_TRUE(desktop_.StartTrayer()) << desktop_.Problem();
    pid_t watcher =
        desktop_.Launch({"/usr/bin/python3", QUORVANE_SOURCE_DIR "/tests/x11/bare_watcher.py"},
                        bus_.Env(), Home() + "/watcher.log");
    ASSERT_TRUE(WaitUntil(
        [&] {
            for (const std::string& name : bus_.Names())
                if (name == "org.kde.StatusNotifierWatcher") return true;
            return false;
        },
        10s));
    ASSERT_NE(StartClock(), 0u);
    EXPECT_TRUE(WaitUntil([&] { return DockedIcon().has_value(); }, 10s)) << "the icon was lost";
    EXPECT_TRUE(bus_.RegisteredItems().empty());
    kill(watcher, SIGUSR1);
    EXPECT_TRUE(RegisteredItem().has_value());
    EXPECT_TRUE(WaitUntil([&] { return XEmbedIcons().empty(); }, 10s))
        << "a second icon, by XEmbed";
    EXPECT_EQ(Terminate(), 0);
}

}  // namespace
