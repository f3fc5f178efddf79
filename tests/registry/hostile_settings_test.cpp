// Whatever the registry holds when the clock starts - a place at the ends of
// the 32-bit range or far off every screen (which starts it at the default
// place), an always-on-top flag of any value, type or length, a hive file
// edited into nonsense, cut short or emptied - the clock starts, runs, can be
// dragged and switched, closes, and writes back the place where its window
// really was. Each case is a program run of its own, so each is a test of
// its own. A hive that a later build wrote is the exception: the clock runs
// on its defaults and leaves it alone.
#include <sys/stat.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/resource.h"
#include "registry/hive_disk.h"
#include "registry/hive_file.h"
#include "registry/settle.h"
#include "support/face_fixture.h"
#include "support/program_fixture.h"

namespace {

using support::ProgramTest;
using support::ReadDword;
using support::WindowRect;

constexpr int kSide = 50;

bool Topmost() { return (GetWindowLongA(g_hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }
bool Checked() { return port::testing::IsMenuItemChecked(g_hMenu, IDM_TOPMOST); }

void ExpectOnTopAgrees(const char* when) {
    EXPECT_EQ(g_bDispOnTop != 0, Checked()) << when;
    EXPECT_EQ(g_bDispOnTop != 0, Topmost()) << when;
}

void ExpectWholeClockAt(int left, int top) {
    RECT r = WindowRect(g_hWnd);
    EXPECT_EQ(r.left, left);
    EXPECT_EQ(r.top, top);
    EXPECT_EQ(r.right - r.left, kSide);
    EXPECT_EQ(r.bottom - r.top, kSide);
}

// --- Places ------------------------------------------------------------------

struct Place {
    const char* what;
    int x, y;
};

void PrintTo(const Place& place, std::ostream* os) { *os << place.what; }

class HostilePlaceTest : public ProgramTest, public ::testing::WithParamInterface<Place> {
protected:
    void Start() {
        support::WriteDword("x", GetParam().x);
        support::WriteDword("y", GetParam().y);
        ASSERT_EQ(StartApp(), 1);
        Run();
    }
};

TEST_P(HostilePlaceTest, TheClockStartsAtTheDefaultPlaceAndClosesWritingItsRealPlace) {
    Start();
    // Every one of these places is wholly off the desktop.
    ExpectWholeClockAt(support::kDesktop.right - 100, support::kDesktop.bottom - 50);
    EXPECT_TRUE(IsWindowVisible(g_hWnd));
    Tick(3);
    EXPECT_EQ(port::testing::WindowPixel(g_hWnd, 25, 25), support::kDarkYellow);
    SendMessageA(g_hWnd, WM_COMMAND, IDM_TOPMOST, 0);
    ExpectOnTopAgrees("after a toggle");
    RECT before = WindowRect(g_hWnd);
    SendMessageA(g_hWnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(Run());
    EXPECT_EQ(ReadDword("x"), before.left);
    EXPECT_EQ(ReadDword("y"), before.top);
    EXPECT_EQ(ReadDword("bDispOnTop"), 0);
}

TEST_P(HostilePlaceTest, ADragBringsItOntoTheDesktop) {
    Start();
    RECT r = WindowRect(g_hWnd);
    port::testing::MouseMoveTo(r.left + 10, r.top + 10);  // the pointer goes to the clock
    port::testing::MouseDown(0);
    Run();
    ASSERT_EQ(g_bDragging, 1);
    EXPECT_EQ(GetCapture(), g_hWnd);
    port::testing::MouseMoveTo(640, 512);
    Run();
    // Whatever the travel, the rule keeps a 50-pixel clock inside the desktop.
    r = WindowRect(g_hWnd);
    EXPECT_GE(r.left, support::kDesktop.left);
    EXPECT_GE(r.top, support::kDesktop.top);
    EXPECT_LE(r.right, support::kDesktop.right);
    EXPECT_LE(r.bottom, support::kDesktop.bottom);
    EXPECT_EQ(r.right - r.left, kSide);
    port::testing::MouseMoveTo(600, 500);
    Run();
    RECT moved = WindowRect(g_hWnd);
    port::testing::MouseUp(0);
    Run();
    EXPECT_EQ(g_bDragging, 0);
    Tick();
    EXPECT_EQ(port::testing::WindowPixel(g_hWnd, 25, 25), support::kDarkYellow);
    SendMessageA(g_hWnd, WM_COMMAND, IDM_EXIT, 0);
    EXPECT_FALSE(Run());
    EXPECT_EQ(ReadDword("x"), moved.left);
    EXPECT_EQ(ReadDword("y"), moved.top);
}

INSTANTIATE_TEST_SUITE_P(Places, HostilePlaceTest,
                         ::testing::Values(Place{"Smallest", INT_MIN, INT_MIN},
                                           Place{"Largest", INT_MAX, INT_MAX},
                                           Place{"TenShortOfTheLargest", INT_MAX - 10, INT_MAX - 10},
                                           Place{"LargestLeftSmallestTop", INT_MAX, INT_MIN},
                                           Place{"FarLeftFarDown", -1000000000, 1000000000},
                                           Place{"PastSixteenBits", 40000, -40000},
                                           Place{"JustFitting", INT_MAX - kSide, INT_MIN + 1}),
                         [](const auto& info) { return std::string(info.param.what); });

// --- The always-on-top flag ----------------------------------------------------

struct Flag {
    const char* what;
    DWORD type;
    std::vector<uint8_t> data;
};

// The flag as the settings store reads it with the default 1: data of up to
// four bytes laid over the default's bytes, anything longer gives the default.
int ExpectedFlag(const std::vector<uint8_t>& data) {
    uint8_t bytes[4] = {1, 0, 0, 0};
    if (data.size() <= 4) std::copy(data.begin(), data.end(), bytes);
    return static_cast<int>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24);
}

void PrintTo(const Flag& flag, std::ostream* os) {
    *os << "type " << flag.type << ", " << flag.data.size() << " bytes";
}

class HostileFlagTest : public ProgramTest, public ::testing::WithParamInterface<Flag> {};

TEST_P(HostileFlagTest, TheClockAgreesWithItselfAndSavesADword) {
    const Flag& flag = GetParam();
    support::WriteSetting("bDispOnTop", flag.type, flag.data.data(), static_cast<DWORD>(flag.data.size()));
    ASSERT_EQ(StartApp(), 1);
    Run();
    int expected = ExpectedFlag(flag.data);
    EXPECT_EQ(g_bDispOnTop, expected);
    ExpectOnTopAgrees("at start");
    Tick();
    SendMessageA(g_hWnd, WM_COMMAND, IDM_TOPMOST, 0);
    EXPECT_EQ(g_bDispOnTop, expected != 0 ? 0 : 1);
    ExpectOnTopAgrees("after a toggle");
    SendMessageA(g_hWnd, WM_CLOSE, 0, 0);
    DWORD type = 0;
    auto saved = support::ReadSettingRaw("bDispOnTop", &type);
    ASSERT_TRUE(saved);
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(*saved, expected != 0 ? 0u : 1u);
}

std::vector<Flag> FlagCases() {
    std::vector<Flag> cases = {
        {"DwordZero", REG_DWORD, {0, 0, 0, 0}},
        {"DwordMinusOne", REG_DWORD, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"DwordSmallest", REG_DWORD, {0, 0, 0, 0x80}},
        {"DwordLargest", REG_DWORD, {0xFF, 0xFF, 0xFF, 0x7F}},
        {"DwordHighByteOnly", REG_DWORD, {0, 0, 0, 1}},
        {"DwordTwo", REG_DWORD, {2, 0, 0, 0}},
        {"DwordOfThreeBytes", REG_DWORD, {0, 0, 0}},
        {"SzZero", REG_SZ, {'0', 0}},
        {"SzEmpty", REG_SZ, {0}},
        {"SzLong", REG_SZ, {'1', '2', '3', '4', 0}},
        {"Qword", REG_QWORD, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"OfTypeNone", 0, {0, 0, 0, 0}},
        {"OfAnUnknownType", 0x7777, {0, 0, 0, 0}},
    };
    for (size_t n = 0; n <= 8; ++n)
        cases.push_back(Flag{nullptr, REG_BINARY, std::vector<uint8_t>(n, 0)});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Flags, HostileFlagTest, ::testing::ValuesIn(FlagCases()),
                         [](const auto& info) {
                             if (info.param.what != nullptr) return std::string(info.param.what);
                             return "BinaryOf" + std::to_string(info.param.data.size()) + "Bytes";
                         });

// --- The hive file ---------------------------------------------------------------

struct HiveText {
    const char* what;
    std::string text;
    bool keptAside;  // a hive that does not parse is moved aside, byte for byte
};

const std::string kSavedHive =
    "win32-port hive 1\n[Software\\Tessamor\\Quorvane\\Settings]\n\"x\"=dword:0000012c\n"
    "\"y\"=dword:000000c8\n\"bDispOnTop\"=dword:00000000\n[Software\\Other]\n\"keep\"=\"me\"\n";

void PrintTo(const HiveText& hive, std::ostream* os) { *os << hive.what; }

void PutHiveText(const std::string& text) {
    std::filesystem::create_directories(port::testing::RegistryFolder());
    std::ofstream(port::testing::HivePath(), std::ios::binary) << text;
}

// Where a clock that found no setting it could read starts: a first run's place, on top.
void ExpectTheDefaults() {
    ExpectWholeClockAt(support::kDesktop.right - 100, support::kDesktop.bottom - 50);
    EXPECT_EQ(g_bDispOnTop, 1);
    ExpectOnTopAgrees("at start");
}

class BrokenHiveTest : public ProgramTest, public ::testing::WithParamInterface<HiveText> {
protected:
    std::string Folder() { return port::testing::RegistryFolder(); }
    std::vector<std::string> KeptAside() {
        std::vector<std::string> kept;
        for (const auto& entry : std::filesystem::directory_iterator(Folder())) {
            if (entry.path().filename().string().rfind("hkcu.reg.corrupt-", 0) != 0) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            kept.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return kept;
    }
};

TEST_P(BrokenHiveTest, GivesTheDefaultsAndLosesNothing) {
    const HiveText& hive = GetParam();
    PutHiveText(hive.text);
    ASSERT_EQ(StartApp(), 1);
    Run();
    ExpectTheDefaults();
    Tick(2);
    SendMessageA(g_hWnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(Run());

    // A fresh hive holds what this run saved ...
    EXPECT_EQ(ReadDword("x"), support::kDesktop.right - 100);
    EXPECT_EQ(ReadDword("y"), support::kDesktop.bottom - 50);
    EXPECT_EQ(ReadDword("bDispOnTop"), 1);
    // ... and whatever stood in the old one is still there beside it.
    std::vector<std::string> kept = KeptAside();
    if (hive.keptAside)
        EXPECT_EQ(kept, std::vector<std::string>{hive.text});
    else
        EXPECT_TRUE(kept.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Hives, BrokenHiveTest,
    ::testing::Values(
        HiveText{"Nonsense", "this is not a hive\n\x01\x02\xFF garbage", true},
        HiveText{"BinaryGarbage", std::string("\x00\xFF\x00\x13\x37", 5), true},
        HiveText{"VersionZero", "win32-port hive 0\n[Software]\n", true},
        HiveText{"EditedIntoAValueOfNoKey", "win32-port hive 1\n\"x\"=dword:1\n", true},
        HiveText{"AnUnclosedKeyLine", "win32-port hive 1\n[Software\\Tessamor\\Quo", true},
        HiveText{"CutInTheSignature", kSavedHive.substr(0, 9), true},
        HiveText{"CutInAKeyLine", kSavedHive.substr(0, 40), true},
        HiveText{"CutInsideAQuotedName", kSavedHive.substr(0, kSavedHive.find("\"y\"") + 2), true},
        HiveText{"CutInAString", kSavedHive.substr(0, kSavedHive.size() - 3), true},
        HiveText{"Emptied", "", false},
        HiveText{"BlankLinesOnly", "\n\r\n  \n", false}),
    [](const auto& info) { return std::string(info.param.what); });

// --- A later build's hive, and how often the hive is read -----------------------

std::vector<std::string> FolderNames() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(port::testing::RegistryFolder()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Its settings are neither read nor saved: the clock starts where a first
// run would, and at exit the file has the same bytes and the same stamp
// (any write, rename or chmod would have changed its ctime).
TEST_F(ProgramTest, AHiveOfALaterBuildGivesTheDefaultsAndIsLeftAsItIs) {
    const std::string text =
        "win32-port hive 3\n[Software\\Tessamor\\Quorvane\\Settings]\n\"x\"=dword:0000012c\n"
        "\"y\"=dword:000000c8\n\"bDispOnTop\"=dword:00000000\n; end of hive\n";
    PutHiveText(text);
    struct stat before {};
    ASSERT_EQ(stat(port::testing::HivePath().c_str(), &before), 0);

    ASSERT_EQ(StartApp(), 1);
    Run();
    ExpectTheDefaults();
    Tick(2);
    SendMessageA(g_hWnd, WM_COMMAND, IDM_TOPMOST, 0);
    ExpectOnTopAgrees("after a toggle");
    SendMessageA(g_hWnd, WM_COMMAND, IDM_EXIT, 0);
    EXPECT_FALSE(Run());

    struct stat after {};
    ASSERT_EQ(stat(port::testing::HivePath().c_str(), &after), 0);
    EXPECT_TRUE(port::reg::StampOf(after) == port::reg::StampOf(before));
    std::ifstream in(port::testing::HivePath(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), text);
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"hkcu.reg"});  // no key made, no write tried
}

// Start-up opens the key and reads three values: one read of the file, one
// parse. The three writes at exit edit the tree in memory: no parse.
TEST_F(ProgramTest, TheClockReadsTheHiveOnceAtStartAndParsesItNoMoreAtExit) {
    PutHiveText(kSavedHive);
    support::LetTheHiveSettle(port::testing::HivePath());
    const port::reg::HiveActivity before = port::reg::HiveActivitySoFar();
    ASSERT_EQ(StartApp(), 1);
    Run();
    port::reg::HiveActivity started = port::reg::HiveActivitySoFar();
    EXPECT_EQ(started.reads - before.reads, 1u);
    EXPECT_EQ(started.parses - before.parses, 1u);
    ExpectWholeClockAt(300, 200);
    Tick(2);
    SendMessageA(g_hWnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(Run());
    EXPECT_EQ(port::reg::HiveActivitySoFar().parses, started.parses);
    EXPECT_EQ(ReadDword("x"), 300);
    EXPECT_EQ(ReadDword("bDispOnTop"), 0);
}

}  // namespace
