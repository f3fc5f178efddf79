// Several processes and one hive: values outlive the process that wrote
// them, a writer killed at random instants leaves a whole hive every time,
// writers at the same time lose nothing, and the hive is parsed once for
// each change however many calls read it, yet every change is seen.
#include <signal.h>
#include <sys/stat.h>

#include <cstdio>
#include <random>

#include "registry/churn.h"
#include "registry/hive_file.h"
#include "registry/registry_fixture.h"
#include "registry/settle.h"
#include "settings/settings.h"

namespace {

using port::reg::FindPath;
using port::reg::FindValue;
using support::Bytes;
using support::RegistryTest;
using support::RunTool;
using support::StartTool;
using support::WaitTool;

LSTATUS SetBytes(HKEY key, const char* name, DWORD type, const std::vector<uint8_t>& data) {
    return RegSetValueExA(key, name, 0, type, data.data(), static_cast<DWORD>(data.size()));
}

TEST_F(RegistryTest, ValuesSurviveIntoANewProcess) {
    HKEY key = CreateKey("Software\\Shared");
    ASSERT_EQ(SetBytes(key, "dword", REG_DWORD, Bytes({0x78, 0x56, 0x34, 0x12})), ERROR_SUCCESS);
    ASSERT_EQ(SetBytes(key, "odd\n\"name\"", REG_BINARY, Bytes({0, 1, 0xFF})), ERROR_SUCCESS);
    std::string out;
    EXPECT_EQ(RunTool({"get", "Software\\Shared", "dword"}, &out), 0);
    EXPECT_EQ(out, "4 78563412\n");
    EXPECT_EQ(RunTool({"get", "SOFTWARE\\shared", "ODD\n\"NAME\""}, &out), 0);
    EXPECT_EQ(out, "3 0001ff\n");
    EXPECT_EQ(RunTool({"get", "Software\\Shared", "missing"}, &out), 2);

    EXPECT_EQ(RunTool({"set", "Software\\Shared", "fromChild", "cafe"}), 0);
    auto value = Query(key, "fromChild");
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(value->data, Bytes({0xFE, 0xCA, 0, 0}));
    RegCloseKey(key);
}

TEST_F(RegistryTest, SettingsSurviveIntoANewProcess) {
    OpenAppKey("Tessamor\\Quorvane");
    ASSERT_EQ(SetSettingInt("Settings", "x", -10), 1);
    std::string out;
    EXPECT_EQ(RunTool({"settings-get", "Settings", "x", "300"}, &out), 0);
    EXPECT_EQ(out, "-10\n");
    EXPECT_EQ(RunTool({"settings-set", "Settings", "y", "1234"}), 0);
    EXPECT_EQ(GetSettingInt("Settings", "y", 0), 1234);
    RegCloseKey(g_hkeyApp);
    g_hkeyApp = NULL;
}

// The hive is parsed when it has changed, not once a call: calls between
// changes read nothing, the layer's own writes need no parse, and another
// process's write costs one.
TEST_F(RegistryTest, TheHiveIsParsedOnceForEachChange) {
    port::reg::Key hive;
    bool created = false;
    for (int i = 0; i < 1000; ++i)
        port::reg::MakePath(hive, {"Software", "Many", "k" + std::to_string(i)}, created);
    port::reg::SetValue(*port::reg::FindSubkey(hive, "Software"),
                        {"v", REG_DWORD, Bytes({7, 0, 0, 0})});
    support::WriteFile(Hive(), port::reg::SerialiseHive(hive));
    support::LetTheHiveSettle(Hive());
    auto before = port::reg::HiveActivitySoFar();
    HKEY key = CreateKey("Software");
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(Query(key, "v")->data, Bytes({7, 0, 0, 0}));
        HKEY sub = nullptr;
        ASSERT_EQ(RegOpenKeyExA(key, ("MANY\\K" + std::to_string(i * 7)).c_str(), 0, KEY_READ, &sub),
                  ERROR_SUCCESS);
        RegCloseKey(sub);
    }
    auto after = port::reg::HiveActivitySoFar();
    EXPECT_EQ(after.reads - before.reads, 1u);
    EXPECT_EQ(after.parses - before.parses, 1u);

    ASSERT_EQ(SetBytes(key, "own", REG_DWORD, Bytes({1, 0, 0, 0})), ERROR_SUCCESS);
    ASSERT_EQ(SetBytes(key, "own", REG_DWORD, Bytes({2, 0, 0, 0})), ERROR_SUCCESS);
    EXPECT_EQ(Query(key, "own")->data, Bytes({2, 0, 0, 0}));
    EXPECT_EQ(port::reg::HiveActivitySoFar().parses, after.parses);

    ASSERT_EQ(RunTool({"set", "Software", "v", "8"}), 0);
    EXPECT_EQ(Query(key, "v")->data, Bytes({8, 0, 0, 0}));
    EXPECT_EQ(Query(key, "own")->data, Bytes({2, 0, 0, 0}));
    EXPECT_EQ(port::reg::HiveActivitySoFar().parses, after.parses + 1);
    RegCloseKey(key);
}

// A program that rewrites the file in place, keeping its size, within one
// tick of the file system's clock leaves the file's stamp as it was: the
// layer reads such a fresh file again until its change is a tick old.
TEST_F(RegistryTest, ARewriteInPlaceOfTheSameSizeIsSeen) {
    HKEY key = CreateKey("Software\\App");
    for (int i = 0; i < 40; ++i) {
        char text[96];
        std::snprintf(text, sizeof text,
                      "win32-port hive 2\n[Software\\App]\n\"v\"=dword:%08x\n; end of hive\n", i);
        support::WriteFile(Hive(), text);  // truncated and written again: the same inode
        auto value = Query(key, "v");
        ASSERT_TRUE(value.has_value()) << i;
        ASSERT_EQ(value->data, Bytes({i, 0, 0, 0})) << "rewrite " << i << " not seen";
    }
    RegCloseKey(key);
}

// Writes within one tick would get the same time, and a reused inode could
// then give a new hive the stamp of one that a reader has in memory: each
// write makes its file's time later than that of the hive it replaces, even
// when that time is ahead of the clock.
TEST_F(RegistryTest, EachWriteGivesTheHiveALaterTimeThanTheOneItReplaced) {
    HKEY key = CreateKey("K");
    ASSERT_EQ(SetBytes(key, "v", REG_DWORD, Bytes({1, 0, 0, 0})), ERROR_SUCCESS);
    timespec ahead{};
    clock_gettime(CLOCK_REALTIME, &ahead);
    ahead.tv_sec += 3600;
    const timespec times[2] = {{0, UTIME_OMIT}, ahead};
    ASSERT_EQ(utimensat(AT_FDCWD, Hive().c_str(), times, 0), 0);
    timespec last = ahead;
    for (int i = 2; i < 6; ++i) {
        ASSERT_EQ(SetBytes(key, "v", REG_DWORD, Bytes({i, 0, 0, 0})), ERROR_SUCCESS);
        struct stat st {};
        ASSERT_EQ(stat(Hive().c_str(), &st), 0);
        EXPECT_TRUE(st.st_mtim.tv_sec > last.tv_sec ||
                    (st.st_mtim.tv_sec == last.tv_sec && st.st_mtim.tv_nsec > last.tv_nsec))
            << "write " << i;
        last = st.st_mtim;
    }
    std::string out;
    EXPECT_EQ(RunTool({"get", "K", "v"}, &out), 0);
    EXPECT_EQ(out, "4 05000000\n");
    RegCloseKey(key);
}

// A writer rewrites a value of changing size, and makes keys now and then,
// until it is killed at a random moment. Every time, the hive parses whole,
// the value from before is intact, and the writer's value is one that some
// round of it wrote completely.
TEST_F(RegistryTest, AWriterKilledAtAnyInstantLeavesAWholeHive) {
    HKEY baseline = CreateKey("Software\\Baseline");
    ASSERT_EQ(SetBytes(baseline, "keep", REG_DWORD, Bytes({0x78, 0x56, 0x34, 0x12})),
              ERROR_SUCCESS);
    unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> pause(0, 30000);  // microseconds after its first write
    constexpr int kKills = 200;
    int cutShort = 0;  // kills that left a temporary file: they landed inside a write
    HKEY churn = nullptr;
    for (int i = 0; i < kKills; ++i) {
        int out = -1;
        pid_t pid = StartTool({"churn", "Software\\Churn", "data"}, &out);
        ASSERT_GT(pid, 0);
        char ready[6];
        ssize_t got = read(out, ready, sizeof ready);
        usleep(static_cast<useconds_t>(pause(rng)));
        kill(pid, SIGKILL);
        close(out);
        ASSERT_EQ(WaitTool(pid), 128 + SIGKILL) << "writer " << i << " ended by itself";
        ASSERT_EQ(got, 6) << "writer " << i << " never wrote";
        if (!FolderEntries("hkcu.reg.tmp").empty()) ++cutShort;

        auto hive = port::reg::ParseHive(HiveText());
        ASSERT_TRUE(hive.has_value()) << "after kill " << i;
        const port::reg::Key* base = FindPath(*hive, {"Software", "Baseline"});
        ASSERT_NE(base, nullptr) << i;
        ASSERT_NE(FindValue(*base, "keep"), nullptr) << i;
        EXPECT_EQ(FindValue(*base, "keep")->data, Bytes({0x78, 0x56, 0x34, 0x12})) << i;
        const port::reg::Key* written = FindPath(*hive, {"Software", "Churn"});
        ASSERT_NE(written, nullptr) << i;
        const port::reg::Value* data = FindValue(*written, "data");
        ASSERT_NE(data, nullptr) << i;
        EXPECT_EQ(data->type, static_cast<DWORD>(REG_BINARY)) << i;
        EXPECT_GE(support::ChurnRound(data->data), 0) << "after kill " << i << ": a torn value";

        // The calls read the same, and never find a hive to put aside.
        if (churn == nullptr) churn = CreateKey("Software\\Churn");
        auto read = Query(churn, "data");
        ASSERT_TRUE(read.has_value()) << i;
        EXPECT_TRUE(read->data == data->data) << i;
        EXPECT_EQ(FolderEntries("hkcu.reg.corrupt"), std::vector<std::string>{}) << i;
    }
    EXPECT_GT(cutShort, 0) << "no kill landed inside a write";
    // The next write clears what the killed writers left behind.
    ASSERT_EQ(SetBytes(baseline, "keep", REG_DWORD, Bytes({1, 0, 0, 0})), ERROR_SUCCESS);
    EXPECT_EQ(FolderEntries("hkcu.reg.tmp"), std::vector<std::string>{});
    std::printf("%d of %d kills landed inside a write\n", cutShort, kKills);
}

// Three writer processes and this one, at the same time, into one key and
// a key below it that the writers make: every value is there afterwards.
TEST_F(RegistryTest, WritersAtTheSameTimeLoseNothing) {
    constexpr int kEach = 150;
    const std::string each = std::to_string(kEach);
    pid_t writers[] = {StartTool({"write-many", "Software\\Shared", "a", each}),
                       StartTool({"write-many", "Software\\Shared", "b", each}),
                       StartTool({"write-many", "software\\SHARED\\Below", "c", each})};
    HKEY key = CreateKey("Software\\Shared");
    for (int i = 0; i < 50; ++i) {
        DWORD n = static_cast<DWORD>(i);
        ASSERT_EQ(RegSetValueExA(key, ("d" + std::to_string(i)).c_str(), 0, REG_DWORD,
                                 reinterpret_cast<const BYTE*>(&n), 4),
                  ERROR_SUCCESS);
    }
    for (pid_t pid : writers) {
        ASSERT_GT(pid, 0);
        EXPECT_EQ(WaitTool(pid), 0);
    }
    HKEY below = CreateKey("Software\\Shared\\Below");
    struct Writer {
        HKEY key;
        const char* prefix;
        int count;
    } expected[] = {{key, "a", kEach}, {key, "b", kEach}, {below, "c", kEach}, {key, "d", 50}};
    int missing = 0;
    for (const auto& w : expected) {
        for (int i = 0; i < w.count; ++i) {
            std::string name = w.prefix + std::to_string(i);
            auto value = Query(w.key, name.c_str());
            if (!value || value->data != Bytes({i & 0xFF, i >> 8, 0, 0})) {
                ++missing;
                ADD_FAILURE() << name << " lost";
            }
        }
    }
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(FindPath(ParsedHive(), {"Software", "Shared"})->subkeys.size(), 1u);
    RegCloseKey(below);
    RegCloseKey(key);
}

}  // namespace
