// One copy of the clock per user, wherever the session's runtime folder is
// or is not: the real program started twice on a real desktop, with
// XDG_RUNTIME_DIR unset, missing, a file or another's folder; and a start
// that fails, saying why, when no safe folder for the guard can be had.
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

#include "clock_desktop.h"

namespace {

using namespace x11test;

// A folder that is not ours: one given to another user, or (when the tests
// cannot give folders away) the root folder.
std::string OthersFolder(const std::string& path) {
    if (getuid() != 0) return "/";
    mkdir(path.c_str(), 0700);
    return chown(path.c_str(), 65534, 65534) == 0 ? path : "/";
}

class GuardOnDesktop : public ClockOnDesktop {
  protected:
    pid_t StartWith(const std::vector<std::string>& env, const std::string& log) {
        std::vector<std::string> all = env;
        all.push_back("XDG_CONFIG_HOME=" + Home() + "/config");
        return desktop_.Launch({QUORVANE_BINARY_DIR "/src/quorvane"}, all, Home() + "/" + log);
    }
    bool ClockShown() {
        return WaitUntil(
            [&] {
                auto windows = desktop_.FindWindows(kClockClass);
                return !windows.empty() && Where(windows.front()).viewable;
            },
            15s);
    }
};

TEST_F(GuardOnDesktop, ASecondStartEndsAtOnceWhateverXdgRuntimeDirIs) {
    std::string home = Home() + "/home";
    ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
    std::string file = Home() + "/a-file";
    std::ofstream(file) << "not a folder\n";
    std::string open = Home() + "/open";
    ASSERT_EQ(mkdir(open.c_str(), 0755), 0);  // ours, but others may look in
    std::string session = Home() + "/session";
    ASSERT_EQ(mkdir(session.c_str(), 0700), 0);
    const struct {
        const char* what;
        std::string runtime;  // XDG_RUNTIME_DIR as given, or the name alone to unset it
    } cases[] = {
        {"the session's own", "XDG_RUNTIME_DIR=" + session},
        {"unset", "XDG_RUNTIME_DIR"},
        {"missing, as after su", "XDG_RUNTIME_DIR=" + Home() + "/gone"},
        {"a file", "XDG_RUNTIME_DIR=" + file},
        {"another user's folder", "XDG_RUNTIME_DIR=" + OthersFolder(Home() + "/others")},
        {"a folder others may enter", "XDG_RUNTIME_DIR=" + open},
        {"relative", "XDG_RUNTIME_DIR=run"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> env = {c.runtime, "HOME=" + home};
        pid_ = StartWith(env, "first.log");
        ASSERT_TRUE(ClockShown());
        pid_t second = StartWith(env, "second.log");
        EXPECT_EQ(desktop_.WaitExit(second, 10s), 0);
        EXPECT_EQ(desktop_.FindWindows(kClockClass).size(), 1u);
        EXPECT_EQ(Terminate(), 0);
    }
    // The guard's folder: the user's own, closed to others, in the cache folder.
    bool found = false;
    for (const auto& entry : std::filesystem::directory_iterator(home + "/.cache")) {
        struct stat st;
        ASSERT_EQ(lstat(entry.path().c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode)) << entry.path();
        EXPECT_EQ(st.st_mode & 0777, 0700u) << entry.path();
        EXPECT_EQ(st.st_uid, getuid());
        found = found || entry.path().filename().string().rfind("win32-port-", 0) == 0;
    }
    EXPECT_TRUE(found);
    // The session's own folder was used as it is; nothing was made inside
    // folders that are not the session's own.
    EXPECT_TRUE(std::filesystem::is_directory(session + "/win32-port"));
    EXPECT_FALSE(std::filesystem::exists(open + "/win32-port"));
}

TEST_F(GuardOnDesktop, WithNoSafeFolderForTheGuardTheStartFailsSayingWhy) {
    std::string mine = Home() + "/mine";
    ASSERT_EQ(mkdir(mine.c_str(), 0700), 0);
    std::string openHome = Home() + "/open-home";
    ASSERT_EQ(mkdir(openHome.c_str(), 0700), 0);
    ASSERT_EQ(chmod(openHome.c_str(), 0777), 0);  // anyone may swap what is in it
    std::string planted = Home() + "/planted";
    ASSERT_EQ(mkdir(planted.c_str(), 0700), 0);
    ASSERT_EQ(symlink(mine.c_str(), (planted + "/.cache").c_str()),
              0);  // a link where the cache folder goes
    const struct {
        const char* what;
        std::string home;
    } cases[] = {
        {"a home that is another's", OthersFolder(Home() + "/others")},
        {"a home anyone may write in", openHome},
        {"a cache folder that is a link", planted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string log = std::string("fails-") + std::to_string(&c - cases) + ".log";
        pid_t pid = StartWith({"XDG_RUNTIME_DIR", "HOME=" + c.home}, log);
        auto code = desktop_.WaitExit(pid, 10s);
        ASSERT_TRUE(code.has_value());
        EXPECT_EQ(*code, 1);
        std::ifstream in(Home() + "/" + log);
        std::string said{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_TRUE(Has(said, "cannot start: no safe per-user folder")) << said;
        EXPECT_TRUE(desktop_.FindWindows(kClockClass).empty());
    }
    // Nothing was written through the links.
    EXPECT_TRUE(std::filesystem::is_empty(mine));
}

}  // namespace
