// The host program as a person runs it from a terminal: --help and --version
// answer without a display, anything else is refused with the usage, and a
// clock whose settings cannot be saved says so once on stderr, whatever
// stands in the way (a folder that cannot be made, a read-only home, a full
// disk), and still ends with 0. Each program is a real process on the
// headless display, its output in files.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "common/version.h"
#include "support/program_fixture.h"

namespace {

using namespace std::chrono_literals;
using support::ProgramTest;

const std::string kProgram = QUORVANE_BINARY_DIR "/src/quorvane";

// A file's whole text ("" when there is none).
std::string ReadAll(const std::string& path) {
    std::ostringstream text;
    if (std::ifstream in(path); in) text << in.rdbuf();
    return text.str();
}

// Runs argv with the test's environment less DISPLAY and PORT_DISPLAY, and
// `env` in place of the same names, its output in home/out and home/err.
pid_t Spawn(const std::string& home, const std::vector<std::string>& argv,
            const std::vector<std::string>& env) {
    std::vector<std::string> dropped = {"DISPLAY=", "PORT_DISPLAY="}, entries;
    for (const std::string& e : env) dropped.push_back(e.substr(0, e.find('=') + 1));
    for (char** e = environ; *e != nullptr; ++e) {
        std::string entry = *e;
        if (std::none_of(dropped.begin(), dropped.end(),
                         [&](const std::string& d) { return entry.rfind(d, 0) == 0; }))
            entries.push_back(entry);
    }
    entries.insert(entries.end(), env.begin(), env.end());
    std::vector<char*> envp, args;
    for (auto& e : entries) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> copy = argv;
    for (auto& a : copy) args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, (home + "/out").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, (home + "/err").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

TEST_F(ProgramTest, HelpAndVersionAnswerWithoutADisplayAndAnythingElseIsRefusedWithTheUsage) {
    const struct {
        std::vector<std::string> args;
        int code;
        std::string out, errHas;  // out exactly; errHas is contained in stderr
    } cases[] = {
        {{"--help"}, 0, "", ""},
        {{"--version"}, 0, "quorvane " QUORVANE_VERSION " (build " QUORVANE_BUILD ")\n", ""},
        {{"--version", "--help"}, 0, "", ""},
        {{"-h"}, 2, "", "quorvane: unknown argument '-h'\nUsage: quorvane"},
        {{"--versio"}, 2, "", "unknown argument '--versio'"},
        {{"clock"}, 2, "", "unknown argument 'clock'"},
        {{"--help", "extra"}, 2, "", "unknown argument 'extra'"},
        {{""}, 2, "", "unknown argument ''"},
    };
    for (const auto& c : cases) {
        std::string what = c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : "");
        SCOPED_TRACE(what);
        std::vector<std::string> argv = {kProgram};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        pid_t pid = Spawn(Home(), argv, {});
        ASSERT_GT(pid, 0);
        // Without a display the clock itself would end with 1, "no X display".
        EXPECT_EQ(support::WaitExit(pid, 10s), c.code);
        std::string out = ReadAll(Home() + "/out"), err = ReadAll(Home() + "/err");
        if (c.code == 0) {
            EXPECT_EQ(err, "");
            if (c.out.empty()) {
                EXPECT_EQ(out.rfind("Usage: quorvane [--help | --version]\n", 0), 0u) << out;
            } else {
                EXPECT_EQ(out, c.out);
            }
        } else {
            EXPECT_EQ(out, "");
            EXPECT_NE(err.find(c.errHas), std::string::npos) << err;
            EXPECT_NE(err.find("  --version"), std::string::npos) << err;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(Home() + "/config"));
}

// Whether a private mount namespace can be had (root, or user namespaces).
bool CanMount() {
    return std::system("unshare -rm true >/dev/null 2>&1") == 0 ||
           std::system("unshare -m true >/dev/null 2>&1") == 0;
}

std::vector<std::string> InNamespace(const std::string& script) {
    const char* flags = std::system("unshare -m true >/dev/null 2>&1") == 0 ? "-m" : "-rm";
    return {"unshare", flags, "sh", "-c", script + " && exec " + kProgram};
}

TEST_F(ProgramTest, SettingsThatCannotBeSavedAreToldOnceOnStderrAndTheClockStillEndsWithZero) {
    const std::string config = Home() + "/config";
    std::filesystem::create_directories(config);
    std::ofstream(Home() + "/file") << "not a folder";
    // A hive that holds the program's key, for a home that turns read-only
    // after the clock had its settings: then the exit is what fails.
    {
        support::WriteDword("x", 300);
        support::WriteDword("y", 200);
    }
    const std::string hive = ReadAll(config + "/win32-port/hkcu.reg");
    ASSERT_FALSE(hive.empty());
    std::ofstream(Home() + "/hive") << hive;
    const std::string mountpoint = Home() + "/mnt";
    std::filesystem::create_directories(mountpoint);
    const std::string tmpfs = "mount -t tmpfs -o size=64k,mode=0700 quorvane " + mountpoint;
    const struct {
        const char* what;
        bool mounts;
        std::vector<std::string> argv;
        std::string configHome;
        std::string reason;
    } cases[] = {
        {"a folder that cannot be made",
         false,
         {kProgram},
         Home() + "/file/config",
         "cannot open the folder " + Home() + "/file/config/win32-port: Not a directory"},
        {"a read-only home", true, InNamespace(tmpfs + " -o ro"), mountpoint,
         "cannot make the folder " + mountpoint + "/win32-port: Read-only file system"},
        {"a home made read-only under the running clock's settings", true,
         InNamespace(tmpfs + " && mkdir -m 700 " + mountpoint + "/win32-port && cp " + Home() +
                     "/hive " + mountpoint + "/win32-port/hkcu.reg && mount -o remount,ro " +
                     mountpoint),
         mountpoint,
         "cannot lock " + mountpoint + "/win32-port/hkcu.reg.lock: Read-only file system"},
        {"a full disk", true,
         InNamespace(tmpfs + " && mkdir -m 700 " + mountpoint +
                     "/win32-port && (dd if=/dev/zero of=" + mountpoint +
                     "/fill bs=4k 2>/dev/null; true)"),
         mountpoint, ": No space left on device"},
    };
    bool mountable = CanMount();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.mounts && !mountable) {
            std::printf("skipped \"%s\": no private mount namespace here (unshare -m)\n", c.what);
            continue;
        }
        pid_t pid = Spawn(Home(), c.argv,
                          {"XDG_CONFIG_HOME=" + c.configHome, "PORT_RUNTIME_DIR=" + Home() + "/run",
                           "PORT_DISPLAY=headless"});
        ASSERT_GT(pid, 0);
        // Running once the single-copy guard is taken (the runtime folder is the test's).
        ASSERT_TRUE(support::WaitUntil(
            [] {
                HANDLE h = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, "Quorvane");
                if (h != nullptr) CloseHandle(h);
                return h != nullptr;
            },
            10s))
            << ReadAll(Home() + "/err");
        kill(pid, SIGTERM);
        EXPECT_EQ(support::WaitExit(pid, 10s), 0);
        std::string err = ReadAll(Home() + "/err");
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_EQ(err.rfind("quorvane: the settings cannot be saved: ", 0), 0u) << err;
        EXPECT_NE(err.find(c.reason), std::string::npos) << err;
        EXPECT_EQ(ReadAll(Home() + "/out"), "");
    }
}

}  // namespace
