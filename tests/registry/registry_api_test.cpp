// The layer's registry calls over the hive file: keys made along their whole
// path, the size rules of a query, replacing values, names without regard to
// case, handles, injected failures, a private folder, a corrupt hive kept,
// a later build's hive left alone.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>

#include "registry/registry_fixture.h"

namespace {

using port::reg::FindPath;
using port::reg::FindValue;
using support::Bytes;
using support::RegistryTest;

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 07777;
}

LSTATUS SetBytes(HKEY key, const char* name, DWORD type, const std::vector<uint8_t>& data) {
    return RegSetValueExA(key, name, 0, type, data.data(), static_cast<DWORD>(data.size()));
}

std::string UserDatabaseHome() {
    const passwd* entry = getpwuid(getuid());
    return entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "";
}

TEST_F(RegistryTest, LivesInTheUsersConfigurationFolder) {
    struct Case {
        const char* xdg;  // null: unset
        const char* home;
        std::string expected;
    } cases[] = {
        {"/cfg", "/home/u", "/cfg/win32-port/hkcu.reg"},
        {"/cfg/", "/home/u", "/cfg/win32-port/hkcu.reg"},
        {nullptr, "/home/u", "/home/u/.config/win32-port/hkcu.reg"},
        {"", "/home/u/", "/home/u/.config/win32-port/hkcu.reg"},
        {"relative/cfg", "/home/u", "/home/u/.config/win32-port/hkcu.reg"},
        // A relative home is passed over for the user database's.
        {nullptr, "relative/home", UserDatabaseHome() + "/.config/win32-port/hkcu.reg"},
    };
    for (const auto& c : cases) {
        if (c.xdg)
            setenv("XDG_CONFIG_HOME", c.xdg, 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        setenv("HOME", c.home, 1);
        EXPECT_EQ(port::testing::HivePath(), c.expected) << (c.xdg ? c.xdg : "(unset)");
    }
    port::testing::SetRegistryFolder(root_ + "/own/");
    EXPECT_EQ(port::testing::HivePath(), root_ + "/own/hkcu.reg");
}

TEST_F(RegistryTest, CreatingMakesEveryMissingKeyAndSaysWhichItDid) {
    EXPECT_FALSE(HiveExists());
    DWORD disposition = 0;
    HKEY key = CreateKey("Software\\Tessamor\\Quorvane", &disposition);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
    port::reg::Key hive = ParsedHive();
    for (port::reg::Path path : {port::reg::Path{"Software"},
                                 {"Software", "Tessamor"},
                                 {"Software", "Tessamor", "Quorvane"}})
        EXPECT_NE(FindPath(hive, path), nullptr) << path.back();

    struct Case {
        const char* path;
        DWORD disposition;
    } cases[] = {
        {"Software\\Tessamor\\Quorvane", REG_OPENED_EXISTING_KEY},
        {"SOFTWARE\\tessamor\\QUORVANE", REG_OPENED_EXISTING_KEY},
        {"Software\\Tessamor", REG_OPENED_EXISTING_KEY},
        {"Software\\Tessamor\\", REG_OPENED_EXISTING_KEY},
        {"software\\TESSAMOR\\Other", REG_CREATED_NEW_KEY},
    };
    for (const auto& c : cases) {
        HKEY again = CreateKey(c.path, &disposition);
        EXPECT_EQ(disposition, c.disposition) << c.path;
        RegCloseKey(again);
    }
    // Names keep the case they were made with.
    std::string text = HiveText();
    EXPECT_NE(text.find("[Software\\Tessamor\\Other]"), std::string::npos) << text;
    EXPECT_EQ(text.find("SOFTWARE"), std::string::npos) << text;

    HKEY child = CreateKey("Settings", &disposition, key);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
    EXPECT_NE(FindPath(ParsedHive(), {"Software", "Tessamor", "Quorvane", "Settings"}), nullptr);
    RegCloseKey(child);
    RegCloseKey(key);
}

TEST_F(RegistryTest, SubKeyPathsThatAreRefusedOrNameTheParent) {
    HKEY base = CreateKey("Base");
    struct Case {
        const char* path;
        LSTATUS expected;
    } cases[] = {
        {nullptr, ERROR_SUCCESS},  // a new handle to the parent itself
        {"", ERROR_SUCCESS},
        {"\\Leading", ERROR_BAD_PATHNAME},
        {"Double\\\\Slash", ERROR_BAD_PATHNAME},
        {"Trailing\\\\", ERROR_BAD_PATHNAME},
    };
    char keyClass[] = "";
    for (const auto& c : cases) {
        HKEY key = reinterpret_cast<HKEY>(1);
        DWORD disposition = 0;
        EXPECT_EQ(RegCreateKeyExA(base, c.path, 0, keyClass, REG_OPTION_NON_VOLATILE,
                                  KEY_ALL_ACCESS, nullptr, &key, &disposition),
                  c.expected)
            << (c.path ? c.path : "(null)");
        if (c.expected == ERROR_SUCCESS) {
            EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
            RegCloseKey(key);
        } else {
            EXPECT_EQ(key, nullptr);
        }
    }
    std::string name255(255, 'n'), name256(256, 'n');
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(base, name255.c_str(), 0, keyClass, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(RegCreateKeyExA(base, name256.c_str(), 0, keyClass, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(FindPath(ParsedHive(), {"Base", "Double"}), nullptr);
    RegCloseKey(base);
}

// RegQueryValueExA with a 3-byte value: what the buffer size on entry gives.
TEST_F(RegistryTest, QueryFollowsTheSizeRules) {
    HKEY key = CreateKey("K");
    ASSERT_EQ(SetBytes(key, "v", REG_BINARY, Bytes({0xA1, 0xA2, 0xA3})), ERROR_SUCCESS);
    struct Case {
        bool withBuffer;
        DWORD sizeIn;
        LSTATUS expected;
        DWORD sizeOut;
        std::vector<uint8_t> buffer;  // after the call; it starts as EE EE EE EE EE
    } cases[] = {
        {true, 5, ERROR_SUCCESS, 3, Bytes({0xA1, 0xA2, 0xA3, 0xEE, 0xEE})},
        {true, 3, ERROR_SUCCESS, 3, Bytes({0xA1, 0xA2, 0xA3, 0xEE, 0xEE})},
        {true, 2, ERROR_MORE_DATA, 3, Bytes({0xEE, 0xEE, 0xEE, 0xEE, 0xEE})},
        {true, 0, ERROR_MORE_DATA, 3, Bytes({0xEE, 0xEE, 0xEE, 0xEE, 0xEE})},
        {false, 0, ERROR_SUCCESS, 3, Bytes({0xEE, 0xEE, 0xEE, 0xEE, 0xEE})},  // a size query
        {false, 99, ERROR_SUCCESS, 3, Bytes({0xEE, 0xEE, 0xEE, 0xEE, 0xEE})},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> buffer(5, 0xEE);
        DWORD type = 0, size = c.sizeIn;
        EXPECT_EQ(RegQueryValueExA(key, "v", nullptr, &type, c.withBuffer ? buffer.data() : nullptr,
                                   &size),
                  c.expected)
            << c.sizeIn;
        EXPECT_EQ(size, c.sizeOut) << c.sizeIn;
        EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY)) << c.sizeIn;
        EXPECT_EQ(buffer, c.buffer) << c.sizeIn;
    }
    DWORD size = 4, type = 77;
    BYTE buffer[4] = {1, 2, 3, 4};
    EXPECT_EQ(RegQueryValueExA(key, "missing", nullptr, &type, buffer, &size),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegQueryValueExA(key, "v", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExA(key, "v", nullptr, &type, buffer, nullptr), ERROR_INVALID_PARAMETER);
    DWORD reserved = 0;
    EXPECT_EQ(RegQueryValueExA(key, "v", &reserved, &type, buffer, &size), ERROR_INVALID_PARAMETER);
    RegCloseKey(key);
}

TEST_F(RegistryTest, SettingReplacesAValueOfAnyTypeAndNamesIgnoreCase) {
    HKEY key = CreateKey("K");
    ASSERT_EQ(SetBytes(key, "Name", REG_SZ, Bytes({'h', 'i', 0})), ERROR_SUCCESS);
    ASSERT_EQ(SetBytes(key, "NAME", REG_DWORD, Bytes({7, 0, 0, 0})), ERROR_SUCCESS);
    auto value = Query(key, "name");
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(value->type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(value->data, Bytes({7, 0, 0, 0}));
    port::reg::Key hive = ParsedHive();
    const port::reg::Key* stored = FindPath(hive, {"K"});
    ASSERT_NE(stored, nullptr);
    ASSERT_EQ(stored->values.size(), 1u);
    EXPECT_EQ(stored->values[0].name, "Name");

    // The default value answers to both a null and an empty name.
    ASSERT_EQ(SetBytes(key, nullptr, REG_BINARY, Bytes({1})), ERROR_SUCCESS);
    EXPECT_EQ(Query(key, "")->data, Bytes({1}));
    ASSERT_EQ(SetBytes(key, "", REG_BINARY, Bytes({})), ERROR_SUCCESS);
    EXPECT_EQ(Query(key, nullptr)->data, Bytes({}));
    RegCloseKey(key);
}

// Through the calls and back from the file in a fresh read, names and data
// that the file cannot hold as they are come back exactly.
TEST_F(RegistryTest, AwkwardNamesAndDataComeBackExactly) {
    std::vector<uint8_t> mebibyte(1 << 20);
    for (size_t i = 0; i < mebibyte.size(); ++i) mebibyte[i] = static_cast<uint8_t>(i ^ (i >> 8));
    struct Case {
        const char* key;
        const char* name;
        DWORD type;
        std::vector<uint8_t> data;
    } cases[] = {
        {"Line\nBreak", "new\nline", REG_SZ, Bytes({'a', '\n', 'b', 0})},
        {"Quote\"d", "\"quoted\"", REG_SZ, Bytes({'"', '\\', '"', 0})},
        {"[Brackets] 100%", "=@;[x]", REG_DWORD, Bytes({1, 2, 3, 4})},
        {"Caf\xC3\xA9", "\xFF\x80\x01", REG_SZ, Bytes({0xE6, 0x99, 0x82, 0})},
        {"Tab\there", "tab\tname", REG_MULTI_SZ, Bytes({'a', 0, 'b', 0, 0})},
        {"Big", "mebibyte", REG_BINARY, mebibyte},
    };
    for (const auto& c : cases) {
        HKEY key = CreateKey(c.key);
        ASSERT_EQ(SetBytes(key, c.name, c.type, c.data), ERROR_SUCCESS) << c.key;
        RegCloseKey(key);
    }
    for (const auto& c : cases) {
        HKEY key = CreateKey(c.key);
        auto value = Query(key, c.name);
        ASSERT_TRUE(value.has_value()) << c.key;
        EXPECT_EQ(value->name, c.name);
        EXPECT_EQ(value->type, c.type) << c.key;
        EXPECT_TRUE(value->data == c.data) << c.key;
        RegCloseKey(key);
    }
}

TEST_F(RegistryTest, WhatTheFileCannotHoldIsRefusedAndNothingChanges) {
    HKEY key = CreateKey("K");
    ASSERT_EQ(SetBytes(key, "keep", REG_DWORD, Bytes({1, 0, 0, 0})), ERROR_SUCCESS);
    std::string before = HiveText();
    std::string longName(16384, 'n');
    EXPECT_EQ(SetBytes(key, longName.c_str(), REG_DWORD, Bytes({1, 0, 0, 0})),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegSetValueExA(key, "v", 0, REG_BINARY, nullptr, 4), ERROR_NOACCESS);
    EXPECT_EQ(RegSetValueExA(key, "v", 1, REG_BINARY, nullptr, 0), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(HiveText(), before);
    EXPECT_EQ(RegSetValueExA(key, "empty", 0, REG_BINARY, nullptr, 0), ERROR_SUCCESS);
    EXPECT_EQ(Query(key, "empty")->data, Bytes({}));
    RegCloseKey(key);
}

TEST_F(RegistryTest, HandlesThatAreNotOpenKeysFail) {
    HKEY key = CreateKey("K");
    EXPECT_EQ(port::testing::OpenKeyHandles(), 1u);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_EQ(port::testing::OpenKeyHandles(), 0u);
    HWND window = reinterpret_cast<HWND>(0x10001);  // the serial of a window, not a key
    HKEY notKeys[] = {nullptr, key, reinterpret_cast<HKEY>(window),
                      reinterpret_cast<HKEY>(0x80000002)};
    char keyClass[] = "";
    for (HKEY bad : notKeys) {
        HKEY out = nullptr;
        DWORD size = 4, data = 0;
        EXPECT_EQ(RegCreateKeyExA(bad, "X", 0, keyClass, 0, KEY_ALL_ACCESS, nullptr, &out, nullptr),
                  ERROR_INVALID_HANDLE);
        EXPECT_EQ(
            RegQueryValueExA(bad, "v", nullptr, nullptr, reinterpret_cast<BYTE*>(&data), &size),
            ERROR_INVALID_HANDLE);
        EXPECT_EQ(SetBytes(bad, "v", REG_DWORD, Bytes({1, 0, 0, 0})), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegCloseKey(bad), ERROR_INVALID_HANDLE);
    }
    EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
    EXPECT_EQ(FindPath(ParsedHive(), {"X"}), nullptr);
}

TEST_F(RegistryTest, AHandleDoesWhatItsAccessAllows) {
    CreateKey("K");
    HKEY reader = CreateKey("K", nullptr, HKEY_CURRENT_USER, KEY_READ);
    HKEY writer = CreateKey("K", nullptr, HKEY_CURRENT_USER, KEY_SET_VALUE);
    EXPECT_EQ(SetBytes(reader, "v", REG_DWORD, Bytes({1, 0, 0, 0})), ERROR_ACCESS_DENIED);
    EXPECT_EQ(SetBytes(writer, "v", REG_DWORD, Bytes({1, 0, 0, 0})), ERROR_SUCCESS);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(writer, "v", nullptr, nullptr, nullptr, &size), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegQueryValueExA(reader, "v", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    HKEY out = nullptr;
    char keyClass[] = "";
    EXPECT_EQ(RegCreateKeyExA(reader, "S", 0, keyClass, 0, KEY_ALL_ACCESS, nullptr, &out, nullptr),
              ERROR_ACCESS_DENIED);
}

// Each call made to fail once: it reports an error, changes nothing, and
// the next call works.
TEST_F(RegistryTest, InjectedFailuresFailOnceAndChangeNothing) {
    HKEY key = CreateKey("K");
    ASSERT_EQ(SetBytes(key, "v", REG_DWORD, Bytes({1, 0, 0, 0})), ERROR_SUCCESS);
    std::string before = HiveText();
    char keyClass[] = "";
    struct Case {
        const char* call;
        std::function<LSTATUS()> run;
    } cases[] = {
        {"RegCreateKeyExA",
         [&] {
             HKEY out = nullptr;
             LSTATUS s = RegCreateKeyExA(key, "New", 0, keyClass, 0, KEY_ALL_ACCESS, nullptr, &out,
                                         nullptr);
             RegCloseKey(out);
             return s;
         }},
        {"RegSetValueExA",
         [&] {
             return SetBytes(key, "v", REG_DWORD, Bytes({2, 0, 0, 0}));
         }},
        {"RegQueryValueExA",
         [&] {
             DWORD size = 0;
             return RegQueryValueExA(key, "v", nullptr, nullptr, nullptr, &size);
         }},
        {"renameat",
         [&] {
             return SetBytes(key, "v", REG_DWORD, Bytes({3, 0, 0, 0}));
         }},
    };
    for (const auto& c : cases) {
        port::testing::FailCall(c.call);
        EXPECT_NE(c.run(), ERROR_SUCCESS) << c.call;
        EXPECT_EQ(HiveText(), before) << c.call;
        EXPECT_EQ(FolderEntries("hkcu.reg.tmp"), std::vector<std::string>{}) << c.call;
    }
    for (const auto& c : cases) EXPECT_EQ(c.run(), ERROR_SUCCESS) << c.call;
    EXPECT_EQ(Query(key, "v")->data, Bytes({3, 0, 0, 0}));

    port::testing::FailCall("RegCloseKey");
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(port::testing::OpenKeyHandles(), 1u);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

TEST_F(RegistryTest, TheHiveAndItsFolderArePrivateWhateverTheUmask) {
    for (mode_t mask : {0000, 0022, 0077, 0277, 0777}) {
        std::filesystem::remove_all(root_ + "/config");
        mode_t old = umask(mask);
        HKEY key = CreateKey("K");
        LSTATUS status = SetBytes(key, "v", REG_DWORD, Bytes({1, 0, 0, 0}));
        umask(old);
        EXPECT_EQ(status, ERROR_SUCCESS) << std::oct << mask;
        EXPECT_EQ(ModeOf(Folder()), 0700u) << std::oct << mask;
        EXPECT_EQ(ModeOf(Hive()), 0600u) << std::oct << mask;
        EXPECT_EQ(ModeOf(Hive() + ".lock"), 0600u) << std::oct << mask;
        RegCloseKey(key);
    }
    // A folder left readable by others is made private again at the next write.
    chmod(Folder().c_str(), 0755);
    HKEY key = CreateKey("K");
    ASSERT_EQ(SetBytes(key, "v", REG_DWORD, Bytes({2, 0, 0, 0})), ERROR_SUCCESS);
    EXPECT_EQ(ModeOf(Folder()), 0700u);
    RegCloseKey(key);
}

TEST_F(RegistryTest, ACorruptHiveIsKeptAsideAndANewOneStarted) {
    HKEY key = CreateKey("Software\\Old");
    ASSERT_EQ(SetBytes(key, "v", REG_DWORD, Bytes({1, 0, 0, 0})), ERROR_SUCCESS);
    const std::string garbage[] = {"not a hive at all\n", "win32-port hive 1\n[K]\n\"v\"=hex:0"};
    for (const std::string& bad : garbage) {
        support::WriteFile(Hive(), bad);
        DWORD size = 0;
        EXPECT_EQ(RegQueryValueExA(key, "v", nullptr, nullptr, nullptr, &size),
                  ERROR_FILE_NOT_FOUND);
        EXPECT_FALSE(HiveExists());
        // Reads find nothing and move nothing more.
        EXPECT_EQ(RegQueryValueExA(key, "v", nullptr, nullptr, nullptr, &size),
                  ERROR_FILE_NOT_FOUND);
    }
    std::vector<std::string> kept = FolderEntries("hkcu.reg.corrupt-");
    ASSERT_EQ(kept.size(), 2u);
    std::vector<std::string> contents;
    for (const std::string& name : kept)
        contents.push_back(support::ReadFile(Folder() + "/" + name));
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{garbage[0], garbage[1]}));

    // The next write starts a fresh hive, with the key the handle names.
    ASSERT_EQ(SetBytes(key, "new", REG_DWORD, Bytes({2, 0, 0, 0})), ERROR_SUCCESS);
    port::reg::Key hive = ParsedHive();
    const port::reg::Key* old = FindPath(hive, {"Software", "Old"});
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(FindValue(*old, "v"), nullptr);
    ASSERT_NE(FindValue(*old, "new"), nullptr);

    // A corrupt hive met by a write is kept aside as well.
    support::WriteFile(Hive(), "[broken");
    ASSERT_EQ(SetBytes(key, "after", REG_DWORD, Bytes({3, 0, 0, 0})), ERROR_SUCCESS);
    EXPECT_EQ(FolderEntries("hkcu.reg.corrupt-").size(), 3u);
    EXPECT_EQ(FindValue(*FindPath(ParsedHive(), {"Software", "Old"}), "new"), nullptr);
    RegCloseKey(key);
}

// A later build replaces the hive while this process has it in memory, and
// later still the user goes back to a hive this build reads.
TEST_F(RegistryTest, AHiveOfALaterBuildIsSeenAtOnceAndLeftAsItIs) {
    HKEY key = CreateKey("Software\\App");
    ASSERT_EQ(SetBytes(key, "v", REG_DWORD, Bytes({1, 0, 0, 0})), ERROR_SUCCESS);
    auto replace = [&](const std::string& text) {
        support::WriteFile(Hive() + ".new", text);
        ASSERT_EQ(std::rename((Hive() + ".new").c_str(), Hive().c_str()), 0);
    };
    const std::string later = "win32-port hive 3\n[Software\\App]\n\"v\"=dword:2\n";
    replace(later);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(key, "v", nullptr, nullptr, nullptr, &size), ERROR_UNKNOWN_REVISION);
    EXPECT_EQ(SetBytes(key, "v", REG_DWORD, Bytes({3, 0, 0, 0})), ERROR_UNKNOWN_REVISION);
    HKEY other = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &other),
              ERROR_UNKNOWN_REVISION);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(HiveText(), later);
    EXPECT_EQ(FolderEntries("hkcu.reg.corrupt-").size(), 0u);

    replace("win32-port hive 2\n[Software\\App]\n\"v\"=dword:4\n; end of hive\n");
    EXPECT_EQ(Query(key, "v")->data, Bytes({4, 0, 0, 0}));
    ASSERT_EQ(SetBytes(key, "v", REG_DWORD, Bytes({5, 0, 0, 0})), ERROR_SUCCESS);
    EXPECT_EQ(FindValue(*FindPath(ParsedHive(), {"Software", "App"}), "v")->data,
              Bytes({5, 0, 0, 0}));
    RegCloseKey(key);
}

TEST_F(RegistryTest, TemporaryFilesOfADeadWriterAreCleared) {
    HKEY key = CreateKey("K");
    support::WriteFile(Folder() + "/hkcu.reg.tmp-99999-0", "half a hi");
    ASSERT_EQ(SetBytes(key, "v", REG_DWORD, Bytes({1, 0, 0, 0})), ERROR_SUCCESS);
    EXPECT_EQ(FolderEntries("hkcu.reg.tmp"), std::vector<std::string>{});
    RegCloseKey(key);
}

TEST_F(RegistryTest, AnEditedHiveIsReadAsItStands) {
    HKEY key = CreateKey("Software\\App");
    support::WriteFile(
        Hive(),
        "win32-port hive 1\r\n; edited by hand\r\n[software\\app]\r\n\"Count\"=dword:2a\r\n");
    auto value = Query(key, "count");
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(value->data, Bytes({0x2A, 0, 0, 0}));
    RegCloseKey(key);
}

}  // namespace
