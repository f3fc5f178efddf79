// One copy of the clock per user, wherever the session's runtime folder is
// or is not: the real program started twice on a real desktop, with
// XDG_RUNTIME_DIR unset, missing, a file or another's folder; and a start
// that fails, saying why, when no safe folder for the guard can be had.
#include <fcntl.h>
#include <fstream>
#include <functional>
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
        // $QUORVANE_PROGRAM: another build, for the figures of an earlier one.
        const char* chosen = std::getenv("QUORVANE_PROGRAM");
        std::string program = chosen != nullptr && *chosen != '\0' ? chosen : QUORVANE_BINARY_DIR "/src/quorvane";
        return desktop_.Launch({program}, all, Home() + "/" + log);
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

namespace {

// A private folder with no inode left: a tiny tmpfs filled up. Empty when
// this system lets the test mount none (then the case is left out, said so).
class FullFolder {
  public:
    explicit FullFolder(const std::string& mountPoint) : at_(mountPoint) {
        std::filesystem::create_directories(at_);
        std::string mount = "mount -t tmpfs -o size=1m,nr_inodes=32,mode=0700 tmpfs '" + at_ +
                            "' 2>/dev/null";
        if (std::system(mount.c_str()) != 0) return;
        mounted_ = true;
        mkdir((at_ + "/run").c_str(), 0700);
        for (int n = 0; n < 100; ++n) {
            int fd = open((at_ + "/fill-" + std::to_string(n)).c_str(), O_CREAT | O_WRONLY, 0600);
            if (fd < 0) break;
            close(fd);
        }
    }
    ~FullFolder() {
        if (mounted_) (void)std::system(("umount -l '" + at_ + "'").c_str());
    }
    bool Mounted() const { return mounted_; }
    std::string Folder() const { return at_ + "/run"; }

  private:
    std::string at_;
    bool mounted_ = false;
};

// The abstract socket's name the guard holds for the program's mutex in
// `folder` when no file can be made there.
std::string GuardSocketName(const std::string& folder) {
    struct stat st {};
    stat(folder.c_str(), &st);
    uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : std::string("Quorvane")) hash = (hash ^ c) * 1099511628211ull;
    char text[96];
    std::snprintf(text, sizeof text, "win32-port/%u/%lu-%lu/%016llx", static_cast<unsigned>(getuid()),
                  static_cast<unsigned long>(st.st_dev), static_cast<unsigned long>(st.st_ino),
                  static_cast<unsigned long long>(hash));
    return text;
}

}  // namespace

// Whatever occupies the guard's names in its folder (a folder, a link, a
// FIFO), or a folder where no file can be made at all: of three copies
// started at once, one shows its window and the others end at once.
TEST_F(GuardOnDesktop, WhateverOccupiesTheGuardsNamesThreeStartsShowOneWindow) {
    std::string elsewhere = Home() + "/elsewhere";
    std::ofstream(elsewhere) << "not the guard's\n";
    FullFolder full(Home() + "/full");
    const struct {
        const char* what;
        std::function<void(const std::string& folder)> plant;
    } cases[] = {
        {"the old guard file a folder", [](const std::string& f) { mkdir((f + "/mutex-Quorvane.guard").c_str(), 0700); }},
        {"the old guard file a dangling link", [](const std::string& f) { symlink("nowhere", (f + "/mutex-Quorvane.guard").c_str()); }},
        {"the name's file a folder with a file in it",
         [](const std::string& f) {
             mkdir((f + "/mutex-Quorvane").c_str(), 0700);
             std::ofstream(f + "/mutex-Quorvane/inside") << "x";
         }},
        {"the name's file a dangling link", [](const std::string& f) { symlink("nowhere", (f + "/mutex-Quorvane").c_str()); }},
        {"the name's file a link to a file elsewhere",
         [&](const std::string& f) { symlink(elsewhere.c_str(), (f + "/mutex-Quorvane").c_str()); }},
        {"the name's file a FIFO", [](const std::string& f) { mkfifo((f + "/mutex-Quorvane").c_str(), 0600); }},
        {"the folder out of inodes", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string folder = Home() + "/guard-" + std::to_string(&c - cases);
        if (c.plant != nullptr) {
            ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
            c.plant(folder);
        } else if (!full.Mounted()) {
            std::printf("left out: %s (no tmpfs can be mounted here)\n", c.what);
            continue;
        } else {
            folder = full.Folder();
        }
        std::vector<std::string> env = {"PORT_RUNTIME_DIR=" + folder};
        std::vector<pid_t> starts;
        for (int i = 0; i < 3; ++i)
            starts.push_back(StartWith(env, "start-" + std::to_string(&c - cases) + "-" + std::to_string(i) + ".log"));
        EXPECT_TRUE(ClockShown());
        // Two of them end at once, as second copies do; one runs on.
        int ended = 0;
        for (pid_t pid : starts) {
            auto code = desktop_.WaitExit(pid, 2s);
            if (code.has_value()) {
                EXPECT_EQ(*code, 0);
                ++ended;
            } else {
                pid_ = pid;
            }
        }
        EXPECT_EQ(ended, 2);
        size_t windows = desktop_.FindWindows(kClockClass).size();
        EXPECT_EQ(windows, 1u);
        std::printf("figure guard | %s | windows of three starts | %zu\n", c.what, windows);
        for (pid_t pid : starts)
            if (kill(pid, SIGTERM) == 0) desktop_.WaitExit(pid, 10s);
    }
    std::ifstream in(elsewhere);
    std::string kept{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(kept, "not the guard's\n") << "written through the link";
}

// Where nothing can hold the guard (no file can be made, and another user
// squats the socket it would fall back on), no copy runs: each start ends
// with 1, saying why.
TEST_F(GuardOnDesktop, WhenNothingCanHoldTheGuardTheStartFailsSayingWhy) {
    FullFolder full(Home() + "/full");
    if (!full.Mounted() || getuid() != 0)
        GTEST_SKIP() << "needs a tmpfs of its own and another user to squat the socket (root)";
    std::string name = GuardSocketName(full.Folder());
    std::string squat = "import os, socket, time\n"
                        "s = socket.socket(socket.AF_UNIX)\n"
                        "os.setgid(65534); os.setuid(65534)\n"
                        "s.bind('\\0" + name + "'); s.listen(1)\n"
                        "print('bound', flush=True); time.sleep(120)\n";
    pid_t squatter = desktop_.Launch({"/usr/bin/python3", "-c", squat}, {}, Home() + "/squat.log");
    ASSERT_TRUE(WaitUntil(
        [&] {
            std::ifstream in(Home() + "/squat.log");
            std::string said{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            return said.find("bound") != std::string::npos;
        },
        10s));
    std::vector<pid_t> starts;
    for (int i = 0; i < 3; ++i)
        starts.push_back(StartWith({"PORT_RUNTIME_DIR=" + full.Folder()}, "held-" + std::to_string(i) + ".log"));
    for (size_t i = 0; i < starts.size(); ++i) {
        EXPECT_EQ(desktop_.WaitExit(starts[i], 10s), 1);
        std::ifstream in(Home() + "/held-" + std::to_string(i) + ".log");
        std::string said{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_TRUE(Has(said, "cannot start: the single-copy guard cannot be held")) << said;
    }
    EXPECT_TRUE(desktop_.FindWindows(kClockClass).empty());
    kill(squatter, SIGKILL);
}
