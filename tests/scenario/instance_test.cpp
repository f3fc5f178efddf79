// One copy per user: a second start, real processes, simultaneous starts,
// and a start after the first copy has gone, however it went.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "support/process.h"
#include "support/program_fixture.h"

namespace {

using namespace std::chrono_literals;
using support::ProgramTest;

bool MutexExists() {
    HANDLE h = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, "Quorvane");
    if (h == nullptr) return false;
    CloseHandle(h);
    return true;
}

// Every file under the settings folder with its bytes.
std::map<std::string, std::string> SettingsFiles(const std::string& home) {
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (auto& entry : std::filesystem::recursive_directory_iterator(home + "/config", ec)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path()] = {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    return files;
}

TEST_F(ProgramTest, ASecondStartEndsAtOnceAndLeavesTheFirstUndisturbed) {
    ASSERT_EQ(StartApp(), 1);
    Tick();
    auto before = SettingsFiles(Home());
    pid_t second = support::StartProgram(Home());
    ASSERT_GT(second, 0);
    EXPECT_EQ(support::WaitExit(second, 10s), 0);
    EXPECT_EQ(SettingsFiles(Home()), before);
    EXPECT_TRUE(IsWindowVisible(g_hWnd));
    EXPECT_TRUE(Tick());
    SendMessageA(g_hWnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(Run());
}

TEST_F(ProgramTest, AStartSucceedsOnceTheFirstCopyHasBeenKilled) {
    pid_t first = support::StartProgram(Home());
    ASSERT_GT(first, 0);
    ASSERT_TRUE(support::WaitUntil(MutexExists, 10s));
    kill(first, SIGKILL);
    EXPECT_EQ(support::WaitExit(first, 10s), 128 + SIGKILL);
    EXPECT_FALSE(MutexExists());
    EXPECT_EQ(StartApp(), 1);
}

TEST_F(ProgramTest, OfCopiesStartedTogetherExactlyOneRuns) {
    std::vector<pid_t> copies;
    for (int i = 0; i < 8; ++i) copies.push_back(support::StartProgram(Home()));
    // The copies that find another one end at once; a slow machine gets time.
    std::map<pid_t, int> ended;
    support::WaitUntil([&] {
        for (pid_t pid : copies)
            if (!ended.count(pid))
                if (auto code = support::WaitExit(pid, 0ms)) ended[pid] = *code;
        return ended.size() >= 7;
    }, 30s);
    ASSERT_EQ(ended.size(), 7u);
    for (auto& [pid, code] : ended) EXPECT_EQ(code, 0) << pid;
    pid_t survivor = -1;
    for (pid_t pid : copies)
        if (!ended.count(pid)) survivor = pid;
    EXPECT_FALSE(support::WaitExit(survivor, 500ms));  // and the one left runs on
    kill(survivor, SIGTERM);  // the session ends: it closes and saves
    EXPECT_EQ(support::WaitExit(survivor, 10s), 0);
}

TEST_F(ProgramTest, AKilledCopyWritesNothingAndATerminatedOneSaves) {
    pid_t killed = support::StartProgram(Home());
    ASSERT_TRUE(support::WaitUntil(MutexExists, 10s));
    ASSERT_TRUE(support::WaitUntil([] { return support::KeyExists("Software\\Tessamor\\Quorvane\\Settings"); }, 10s));
    kill(killed, SIGKILL);
    support::WaitExit(killed, 10s);
    EXPECT_FALSE(support::ReadDword("x"));
    EXPECT_FALSE(support::ReadDword("bDispOnTop"));

    pid_t terminated = support::StartProgram(Home());
    ASSERT_TRUE(support::WaitUntil(MutexExists, 10s));
    kill(terminated, SIGTERM);  // logoff: the session-end query closes and saves
    EXPECT_EQ(support::WaitExit(terminated, 10s), 0);
    EXPECT_EQ(support::ReadDword("x"), 1280 - 100);
    EXPECT_EQ(support::ReadDword("y"), 1024 - 50);
    EXPECT_EQ(support::ReadDword("bDispOnTop"), 1);
}

}  // namespace
