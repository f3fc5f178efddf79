// The program's settings store over the layer's registry: the first run,
// reading whatever a value holds with the default under it, writing
// REG_DWORDs over anything, and doing nothing without the program's key.
#include <climits>

#include "registry/registry_fixture.h"
#include "settings/settings.h"

namespace {

using port::reg::FindPath;
using port::reg::FindValue;
using port::reg::Path;
using support::Bytes;
using support::RegistryTest;

const Path kAppKey = {"Software", "Tessamor", "Quorvane"};
const Path kSettings = {"Software", "Tessamor", "Quorvane", "Settings"};

class SettingsTest : public RegistryTest {
  protected:
    void TearDown() override {
        if (g_hkeyApp != NULL) RegCloseKey(g_hkeyApp);
        g_hkeyApp = NULL;
        RegistryTest::TearDown();
    }

    // Stores a value of any type under Settings, as another program might.
    void Store(const char* name, DWORD type, const std::vector<uint8_t>& data) {
        HKEY key = CreateKey("Software\\Tessamor\\Quorvane\\Settings");
        ASSERT_EQ(RegSetValueExA(key, name, 0, type, data.data(), static_cast<DWORD>(data.size())),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }

    const port::reg::Value* Stored(const char* name) {
        hive_ = ParsedHive();
        const port::reg::Key* settings = FindPath(hive_, kSettings);
        return settings != nullptr ? FindValue(*settings, name) : nullptr;
    }

    port::reg::Key hive_;
};

TEST_F(SettingsTest, TheFirstRunMakesTheKeysAndReadsTheDefaults) {
    OpenAppKey("Tessamor\\Quorvane");
    ASSERT_NE(g_hkeyApp, nullptr);
    port::reg::Key hive = ParsedHive();
    EXPECT_NE(FindPath(hive, {"Software", "Tessamor"}), nullptr);
    EXPECT_NE(FindPath(hive, kAppKey), nullptr);
    EXPECT_EQ(FindPath(hive, kSettings), nullptr);

    EXPECT_EQ(GetSettingInt("Settings", "x", 1820), 1820);
    ASSERT_NE(FindPath(ParsedHive(), kSettings), nullptr);  // made by the first read
    EXPECT_EQ(GetSettingInt("Settings", "y", 1030), 1030);
    EXPECT_EQ(GetSettingInt("Settings", "bDispOnTop", 1), 1);
    EXPECT_TRUE(FindPath(ParsedHive(), kSettings)->values.empty());

    EXPECT_EQ(SetSettingInt("Settings", "x", 640), 1);
    EXPECT_EQ(SetSettingInt("Settings", "y", 480), 1);
    EXPECT_EQ(SetSettingInt("Settings", "bDispOnTop", 0), 1);
    EXPECT_EQ(GetSettingInt("Settings", "x", 1820), 640);
    EXPECT_EQ(GetSettingInt("Settings", "y", 1030), 480);
    EXPECT_EQ(GetSettingInt("Settings", "bDispOnTop", 1), 0);
    for (const char* name : {"x", "y", "bDispOnTop"}) {
        ASSERT_NE(Stored(name), nullptr) << name;
        EXPECT_EQ(Stored(name)->type, static_cast<DWORD>(REG_DWORD)) << name;
    }
    // Each access closes the section's key again: only the program's stays open.
    EXPECT_EQ(port::testing::OpenKeyHandles(), 1u);
}

// What a value holds, read with a default: whole data of 4 bytes whatever
// the type, shorter data over the default's low bytes, anything else the default.
TEST_F(SettingsTest, ReadsTakeFourBytesOverTheDefault) {
    OpenAppKey("Tessamor\\Quorvane");
    struct Case {
        const char* what;
        DWORD type;
        std::vector<uint8_t> data;
        int defaultValue;
        int expected;
    } cases[] = {
        {"REG_DWORD F6 FF FF FF", REG_DWORD, Bytes({0xF6, 0xFF, 0xFF, 0xFF}), 0, -10},
        {"REG_DWORD 00 00 00 80", REG_DWORD, Bytes({0, 0, 0, 0x80}), 0, INT_MIN},
        {"REG_DWORD 7FFFFFFF", REG_DWORD, Bytes({0xFF, 0xFF, 0xFF, 0x7F}), 0, INT_MAX},
        {"REG_BINARY of 4 bytes", REG_BINARY, Bytes({1, 2, 3, 4}), 0, 0x04030201},
        {"REG_SZ of 4 bytes", REG_SZ, Bytes({'a', 'b', 'c', 0}), 0, 0x00636261},
        {"REG_BINARY 05, default 300", REG_BINARY, Bytes({0x05}), 300, 261},
        {"REG_BINARY of 2 bytes", REG_BINARY, Bytes({0xAA, 0xBB}), 0x11223344, 0x1122BBAA},
        {"REG_BINARY of 5 bytes", REG_BINARY, Bytes({1, 2, 3, 4, 5}), 77, 77},
        {"REG_DWORD of 8 bytes", REG_DWORD, Bytes({1, 0, 0, 0, 0, 0, 0, 0}), 78, 78},
        {"REG_BINARY with no data", REG_BINARY, {}, 79, 79},
        {"REG_DWORD with no data", REG_DWORD, {}, -80, -80},
    };
    for (const auto& c : cases) {
        Store("v", c.type, c.data);
        EXPECT_EQ(GetSettingInt("Settings", "v", c.defaultValue), c.expected) << c.what;
    }
    EXPECT_EQ(GetSettingInt("Settings", "missing", -5), -5);
    EXPECT_EQ(GetSettingInt("Other", "v", 42), 42);
}

TEST_F(SettingsTest, WritesStoreAFourByteDwordOverAnyType) {
    OpenAppKey("Tessamor\\Quorvane");
    struct Case {
        const char* what;
        DWORD oldType;
        std::vector<uint8_t> oldData;
        int value;
        std::vector<uint8_t> expected;
    } cases[] = {
        {"a new value of -10", REG_NONE, {}, -10, Bytes({0xF6, 0xFF, 0xFF, 0xFF})},
        {"over a REG_SZ", REG_SZ, Bytes({'1', '2', 0}), 12, Bytes({12, 0, 0, 0})},
        {"over a long REG_BINARY", REG_BINARY, Bytes({9, 9, 9, 9, 9, 9}), 0x01020304,
         Bytes({4, 3, 2, 1})},
        {"over a REG_DWORD", REG_DWORD, Bytes({1, 0, 0, 0}), INT_MIN, Bytes({0, 0, 0, 0x80})},
    };
    for (const auto& c : cases) {
        if (c.oldType != REG_NONE) Store("X", c.oldType, c.oldData);
        EXPECT_EQ(SetSettingInt("Settings", "x", c.value), 1) << c.what;
        const port::reg::Value* stored = Stored("x");
        ASSERT_NE(stored, nullptr) << c.what;
        EXPECT_EQ(stored->type, static_cast<DWORD>(REG_DWORD)) << c.what;
        EXPECT_EQ(stored->data, c.expected) << c.what;
        EXPECT_EQ(FindPath(hive_, kSettings)->values.size(), 1u) << c.what;
    }
}

TEST_F(SettingsTest, WithoutTheProgramsKeyNothingIsReadOrWritten) {
    g_hkeyApp = NULL;
    EXPECT_EQ(SetSettingInt("Settings", "x", 5), 0);
    EXPECT_EQ(GetSettingInt("Settings", "x", 300), 300);
    EXPECT_FALSE(std::filesystem::exists(root_ + "/config"));
    EXPECT_EQ(port::testing::OpenKeyHandles(), 0u);
}

// The key path is built in a MAX_PATH buffer behind "Software\": a sub-path
// of more than 250 characters does not fit and opens nothing.
TEST_F(SettingsTest, ASubPathTooLongForTheBufferOpensNothing) {
    struct Case {
        std::string subPath;
        bool opens;
    } cases[] = {
        {std::string(250, 'p'), true},
        {std::string(200, 'p') + "\\" + std::string(49, 'q'), true},
        {std::string(251, 'p'), false},
        {std::string(100, 'p') + "\\" + std::string(199, 'q'), false},  // 300 characters
        {std::string(4096, 'p'), false},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(root_ + "/config");
        OpenAppKey(c.subPath.c_str());
        EXPECT_EQ(g_hkeyApp != NULL, c.opens) << c.subPath.size();
        EXPECT_EQ(HiveExists(), c.opens) << c.subPath.size();
        EXPECT_EQ(GetSettingInt("Settings", "x", 9), 9);
        EXPECT_EQ(SetSettingInt("Settings", "x", 1), c.opens ? 1 : 0);
        if (g_hkeyApp != NULL) RegCloseKey(g_hkeyApp);
        g_hkeyApp = NULL;
    }
    OpenAppKey(nullptr);
    EXPECT_EQ(g_hkeyApp, nullptr);
}

TEST_F(SettingsTest, FailuresToOpenAKeyGiveTheDefaultOrZero) {
    port::testing::FailCall("RegCreateKeyExA");
    OpenAppKey("Tessamor\\Quorvane");
    EXPECT_EQ(g_hkeyApp, nullptr);
    EXPECT_FALSE(HiveExists());

    OpenAppKey("Tessamor\\Quorvane");
    ASSERT_NE(g_hkeyApp, nullptr);
    ASSERT_EQ(SetSettingInt("Settings", "x", 7), 1);
    // The section's key: once for a read, once for a write.
    port::testing::FailCall("RegCreateKeyExA");
    EXPECT_EQ(GetSettingInt("Settings", "x", 300), 300);
    port::testing::FailCall("RegCreateKeyExA");
    EXPECT_EQ(SetSettingInt("Settings", "x", 8), 0);
    port::testing::FailCall("RegSetValueExA");
    EXPECT_EQ(SetSettingInt("Settings", "x", 9), 0);
    port::testing::FailCall("RegQueryValueExA");
    EXPECT_EQ(GetSettingInt("Settings", "x", 300), 300);
    EXPECT_EQ(GetSettingInt("Settings", "x", 300), 7);
    EXPECT_EQ(port::testing::OpenKeyHandles(), 1u);
}

// A hive cut short at any byte, as a full disk or a crash in an editor may
// leave it: the layer's hive ends with an end line, so every cut but the
// emptied file is moved aside whole and reads as empty, and the next write
// starts afresh without making the loss final. (What still parses is read
// as it stands: only the emptied file, and the whole text less its last
// line end.)
TEST_F(SettingsTest, AHiveCutShortAtAnyByteIsKeptAsideWhole) {
    OpenAppKey("Tessamor\\Quorvane");
    ASSERT_EQ(SetSettingInt("Settings", "x", 300), 1);
    ASSERT_EQ(SetSettingInt("Settings", "y", -200), 1);
    ASSERT_EQ(SetSettingInt("Settings", "bDispOnTop", 0), 1);
    HKEY other = CreateKey("Software\\Other");
    const char kept[] = "me";
    ASSERT_EQ(RegSetValueExA(other, "keep", 0, REG_SZ, reinterpret_cast<const BYTE*>(kept), 3),
              ERROR_SUCCESS);
    RegCloseKey(other);
    RegCloseKey(g_hkeyApp);
    g_hkeyApp = NULL;
    const std::string whole = HiveText();
    const std::pair<const char*, int> settings[] = {{"x", 1820}, {"y", 1030}, {"bDispOnTop", 1}};

    for (size_t length = 0; length <= whole.size(); ++length) {
        const std::string cut = whole.substr(0, length);
        size_t asideBefore = FolderEntries("hkcu.reg.corrupt-").size();
        support::WriteFile(Hive(), cut);
        std::optional<port::reg::Key> parsed = port::reg::ParseHive(cut);
        EXPECT_EQ(parsed.has_value(), length == 0 || length + 1 >= whole.size()) << length;

        OpenAppKey("Tessamor\\Quorvane");
        ASSERT_NE(g_hkeyApp, nullptr) << length;
        for (const auto& [name, fallback] : settings) {
            // The store's own rule, applied to what the cut text says.
            int expected = fallback;
            const port::reg::Key* section = parsed ? FindPath(*parsed, kSettings) : nullptr;
            const port::reg::Value* value = section ? FindValue(*section, name) : nullptr;
            if (value != nullptr && value->data.size() <= 4) {
                uint32_t bytes = static_cast<uint32_t>(fallback);
                for (size_t i = 0; i < value->data.size(); ++i)
                    bytes = (bytes & ~(0xFFu << (8 * i))) | static_cast<uint32_t>(value->data[i]) << (8 * i);
                expected = static_cast<int>(bytes);
            }
            EXPECT_EQ(GetSettingInt("Settings", name, fallback), expected) << name << ", cut at " << length;
        }
        std::vector<std::string> aside = FolderEntries("hkcu.reg.corrupt-");
        if (parsed) {
            EXPECT_EQ(aside.size(), asideBefore) << "cut at " << length;
        } else {
            ASSERT_EQ(aside.size(), asideBefore + 1) << "cut at " << length;
            bool found = false;
            for (const std::string& name : aside) found |= support::ReadFile(Folder() + "/" + name) == cut;
            EXPECT_TRUE(found) << "the text cut at " << length << " is kept byte for byte";
        }

        ASSERT_EQ(SetSettingInt("Settings", "x", 7), 1) << length;
        port::reg::Key now = ParsedHive();
        const port::reg::Key* wasOther = parsed ? FindPath(*parsed, {"Software", "Other"}) : nullptr;
        const port::reg::Value* wasKept = wasOther ? FindValue(*wasOther, "keep") : nullptr;
        if (wasKept != nullptr) {
            const port::reg::Key* nowOther = FindPath(now, {"Software", "Other"});
            ASSERT_NE(nowOther, nullptr) << length;
            ASSERT_NE(FindValue(*nowOther, "keep"), nullptr) << length;
            EXPECT_EQ(FindValue(*nowOther, "keep")->data, wasKept->data) << length;
        }
        RegCloseKey(g_hkeyApp);
        g_hkeyApp = NULL;
    }
}

}  // namespace
