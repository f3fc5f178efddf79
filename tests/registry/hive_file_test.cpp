// What may lie under the hive's name besides a hive: a FIFO, links to
// devices, a folder, a file too large, a copy cut short, a later build's
// hive. None is read or waited on; each but the last is kept aside as it is,
// and the next write starts a new hive. Each case runs in a child process that an alarm ends, so a call that
// blocks fails the test instead of hanging it.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "registry/hive_disk.h"
#include "registry/registry_fixture.h"

namespace {

using support::Bytes;

constexpr unsigned kSecondsAllowed = 20;

// Runs `body` in a child: its exit code, or 128 + the signal that ended it
// (SIGALRM when it took longer than kSecondsAllowed). Without the address
// sanitizer, which needs its own large mappings, the child also gets at most
// 2 GiB of address space, so a read without end fails fast instead of
// filling the machine's memory.
int InChild(const std::function<int()>& body) {
    pid_t pid = fork();
    if (pid == 0) {
        alarm(kSecondsAllowed);
#if !defined(__SANITIZE_ADDRESS__)
        rlimit space{2ul << 30, 2ul << 30};
        setrlimit(RLIMIT_AS, &space);
#endif
        _exit(body());
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The child's part: open the key, read "v", write "w". Exit code 0 when v
// was found, 1 when it was not; 2 and up for a step that failed.
int ReadThenWrite() {
    HKEY key = nullptr;
    char keyClass[] = "";
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\App", 0, keyClass, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return 2;
    DWORD size = 0;
    LSTATUS read = RegQueryValueExA(key, "v", nullptr, nullptr, nullptr, &size);
    if (read != ERROR_SUCCESS && read != ERROR_FILE_NOT_FOUND) return 3;
    DWORD w = 7;
    if (RegSetValueExA(key, "w", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&w), 4) !=
        ERROR_SUCCESS)
        return 4;
    return read == ERROR_SUCCESS ? 0 : 1;
}

std::string WholeHive() {
    port::reg::Key root;
    root.subkeys = {{"Software", {}, {{"App", {{"v", REG_DWORD, Bytes({0x64, 0, 0, 0})},
                                              {"z", REG_DWORD, Bytes({1, 0, 0, 0})}},
                                       {}}}}};
    return port::reg::SerialiseHive(root);
}

class HiveFileTest : public support::RegistryTest {
  protected:
    void SetUp() override {
        support::RegistryTest::SetUp();
        std::filesystem::create_directories(Folder());
    }
    void TearDown() override {
        port::testing::SetHiveSizeLimit(0);
        support::RegistryTest::TearDown();
    }

    // The one entry kept aside, and what kind of entry it is (S_IFMT bits).
    mode_t KeptKind() {
        std::vector<std::string> kept = FolderEntries("hkcu.reg.corrupt-");
        EXPECT_EQ(kept.size(), 1u);
        struct stat st {};
        if (kept.size() != 1 || lstat((Folder() + "/" + kept[0]).c_str(), &st) != 0) return 0;
        return st.st_mode & S_IFMT;
    }

    // After the child's write: a regular hive holding w, and v only when read.
    void ExpectNewHive(bool withV, const std::string& what) {
        struct stat st {};
        ASSERT_EQ(lstat(Hive().c_str(), &st), 0) << what;
        ASSERT_TRUE(S_ISREG(st.st_mode)) << what;  // else reading it here could block
        port::reg::Key hive = ParsedHive();
        const port::reg::Key* app = FindPath(hive, {"Software", "App"});
        ASSERT_NE(app, nullptr) << what;
        EXPECT_NE(FindValue(*app, "w"), nullptr) << what;
        EXPECT_EQ(FindValue(*app, "v") != nullptr, withV) << what;
    }
};

TEST_F(HiveFileTest, WhatIsNoWholeHiveIsKeptAsideUnreadAndNothingWaits) {
    const std::string whole = WholeHive();
    const std::string cutShort = whole.substr(0, whole.find("\"v\"=dword:0000") + 14);
    std::string valueTooLarge = "win32-port hive 2\n[Software\\App]\n\"v\"=dword:1\n\"s\"=\"";
    valueTooLarge.append(port::reg::kMaxData, 'a');  // with its zero, one byte too many
    valueTooLarge += "\"\n; end of hive\n";
    struct Case {
        const char* what;
        std::function<bool(const std::string& hive)> make;
        mode_t kept;  // 0: nothing kept, the hive is read
    } cases[] = {
        {"a FIFO", [](const std::string& h) { return mkfifo(h.c_str(), 0600) == 0; }, S_IFIFO},
        {"a link to /dev/zero",
         [](const std::string& h) { return symlink("/dev/zero", h.c_str()) == 0; }, S_IFLNK},
        {"a link to /dev/urandom",
         [](const std::string& h) { return symlink("/dev/urandom", h.c_str()) == 0; }, S_IFLNK},
        {"a link to itself",
         [](const std::string& h) { return symlink(h.c_str(), h.c_str()) == 0; }, S_IFLNK},
        {"a folder", [](const std::string& h) { return mkdir(h.c_str(), 0700) == 0; }, S_IFDIR},
        {"a file over the size limit (sparse)",
         [](const std::string& h) {
             support::WriteFile(h, "");
             return truncate(h.c_str(), static_cast<off_t>(port::reg::kMaxHiveText + 1)) == 0;
         },
         S_IFREG},
        {"a value over 64 MiB",
         [&](const std::string& h) { return support::WriteFile(h, valueTooLarge), true; },
         S_IFREG},
        {"a version-2 hive cut short",
         [&](const std::string& h) { return support::WriteFile(h, cutShort), true; }, S_IFREG},
        {"a whole version-2 hive",
         [&](const std::string& h) { return support::WriteFile(h, whole), true; }, 0},
        {"a version-1 hive, which has no end line",
         [](const std::string& h) {
             support::WriteFile(h, "win32-port hive 1\n[Software\\App]\n\"v\"=dword:0000");
             return true;
         },
         0},
        {"a link to a whole hive",
         [&](const std::string& h) {
             support::WriteFile(h + ".real", whole);
             return symlink((h + ".real").c_str(), h.c_str()) == 0;
         },
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(Folder());
        std::filesystem::create_directories(Folder());
        ASSERT_TRUE(c.make(Hive()));
        int code = InChild(ReadThenWrite);
        if (code == 128 + SIGALRM) {
            ADD_FAILURE() << "the registry calls did not return";
            continue;
        }
        EXPECT_EQ(code, c.kept != 0 ? 1 : 0);
        if (c.kept != 0)
            EXPECT_EQ(KeptKind(), c.kept);
        else
            EXPECT_EQ(FolderEntries("hkcu.reg.corrupt-").size(), 0u);
        ExpectNewHive(c.kept == 0, c.what);
    }
}

// A hive that a later build wrote is neither read, nor written, nor moved:
// every call fails with ERROR_UNKNOWN_REVISION, one line on stderr says why,
// and the file keeps its bytes and its stamp (any write, rename or chmod
// would change its ctime). A hive of a version this build knows that does
// not parse is kept aside as ever, and a new one started.
TEST_F(HiveFileTest, AHiveOfALaterBuildIsLeftAsItIs) {
    struct Case {
        const char* what;
        std::string text;
        off_t sparseSize;  // non-zero: the file is made that large, a hole after the text
        unsigned later;    // the version it names; 0: a hive that does not parse
    } cases[] = {
        {"version 3", "win32-port hive 3\n[Software\\App]\n\"v\"=dword:1\n; end of hive\n", 0, 3},
        {"a later version, words after it and bytes this build cannot read",
         std::string("win32-port hive 17 packed\r\n\x00\x01\xFF\n", 32), 0, 17},
        {"a later version over this build's size limit", "win32-port hive 3\n",
         static_cast<off_t>(port::reg::kMaxHiveText + 1), 3},
        {"a version-2 hive cut short", "win32-port hive 2\n[Software\\App]\n\"v\"=dword:1\n", 0, 0},
        {"version 0", "win32-port hive 0\n[Software\\App]\n", 0, 0},
    };
    const std::string err = root_ + "/stderr";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(Folder());
        support::WriteFile(Hive(), c.text);
        if (c.sparseSize != 0) {
            ASSERT_EQ(truncate(Hive().c_str(), c.sparseSize), 0);
        }
        struct stat before {};
        ASSERT_EQ(stat(Hive().c_str(), &before), 0);
        std::string out;
        ASSERT_EQ(support::RunTool({"probe", "Software\\App", "v"}, &out, err), 0);
        std::string said = support::ReadFile(err);
        if (c.later != 0) {
            EXPECT_EQ(out, "open=1305 create=1305 query=1305 set=1305\n"
                           "open=1305 create=1305 query=1305 set=1305\n");
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
            EXPECT_NE(said.find(Hive()), std::string::npos) << said;
            EXPECT_NE(said.find("version " + std::to_string(c.later)), std::string::npos) << said;
            struct stat after {};
            ASSERT_EQ(stat(Hive().c_str(), &after), 0);
            EXPECT_TRUE(port::reg::StampOf(after) == port::reg::StampOf(before));
            if (c.sparseSize == 0) {
                EXPECT_EQ(HiveText(), c.text);
            }
            EXPECT_EQ(FolderEntries("hkcu.reg.corrupt-").size(), 0u);
            EXPECT_EQ(FolderEntries("hkcu.reg.tmp-").size(), 0u);
        } else {
            EXPECT_EQ(out, "open=2 create=0 query=2 set=0\nopen=0 create=0 query=0 set=0\n");
            EXPECT_EQ(said, "");
            ASSERT_EQ(KeptKind(), S_IFREG);
            EXPECT_EQ(support::ReadFile(Folder() + "/" + FolderEntries("hkcu.reg.corrupt-")[0]),
                      c.text);
            port::reg::Key hive = ParsedHive();
            const port::reg::Key* app = FindPath(hive, {"Software", "App"});
            ASSERT_NE(app, nullptr);
            EXPECT_NE(FindValue(*app, "v"), nullptr);
        }
    }
}

// The layer never writes a hive that it would refuse to read.
TEST_F(HiveFileTest, AWriteThatWouldPassTheSizeLimitIsRefused) {
    HKEY key = CreateKey("Software\\App");
    std::vector<uint8_t> data(1000, 0x41);
    ASSERT_EQ(RegSetValueExA(key, "a", 0, REG_BINARY, data.data(), 1000), ERROR_SUCCESS);
    const std::string before = HiveText();
    port::testing::SetHiveSizeLimit(before.size() + 1000);
    EXPECT_EQ(RegSetValueExA(key, "b", 0, REG_BINARY, data.data(), 1000), ERROR_NOT_ENOUGH_QUOTA);
    EXPECT_EQ(HiveText(), before);
    EXPECT_EQ(RegSetValueExA(key, "b", 0, REG_BINARY, data.data(), 100), ERROR_SUCCESS);

    // A hive grown past the limit by someone else is kept aside, not read.
    port::testing::SetHiveSizeLimit(before.size());
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(key, "a", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(FolderEntries("hkcu.reg.corrupt-").size(), 1u);
    RegCloseKey(key);
}

}  // namespace
