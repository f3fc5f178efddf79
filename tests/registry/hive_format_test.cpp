// The hive file's text: the layout a person reads and edits, every name and
// every byte coming back exactly, what an editor may leave behind, and what
// is not a hive at all.
#include <string>

#include <gtest/gtest.h>

#include "registry/hive.h"
#include "registry/registry_fixture.h"

namespace {

using port::reg::Key;
using port::reg::ParseHive;
using port::reg::SerialiseHive;
using port::reg::Value;
using support::Bytes;

// Gives the bytes of REG_SZ data: the text, then one zero unless `terminated` is false. The
// string_view made from a literal ends at the first zero, so text with a zero inside has to come
// as a std::string with its length, as in std::string("a\0b", 3).
std::vector<uint8_t> Text(std::string_view s, bool terminated = true) {
    std::vector<uint8_t> out(s.begin(), s.end());
    if (terminated) out.push_back(0);
    return out;
}

// Returns the key as it now stands in the parent's list, not the temporary, so calls nest to build
// a path: Add(Add(root, "Software"), "App") yields Software\App, ready to be given values.
Key& Add(Key& parent, const std::string& name) {
    return parent.subkeys.Add(Key{name, {}, {}});
}

// The two lines expected at the head of a written hive. The layout test compares the whole text,
// so a changed word in the written comment line fails it just as a changed signature does.
const char kHeader[] =
    "win32-port hive 2\n"
    "; HKEY_CURRENT_USER of the host layer. [Key\\Path] opens a key; \"name\"=data lines are its "
    "values.\n";

// Compares the complete text, so order and blank lines count too. A key comes before its subkeys,
// a key without values still gets its own line, and the root, having no values here, gets no []
// section.
TEST(HiveFormat, WritesTheLayoutOfARegistryExport) {
    Key root;
    Key& software = Add(root, "Software");
    Key& settings = Add(Add(Add(software, "Tessamor"), "Quorvane"), "Settings");
    // REG_DWORD data is held low byte first and written as one number: 64 00 00 00 becomes
    // dword:00000064, and F6 FF FF FF becomes dword:fffffff6, which is -10 as a signed value.
    settings.values = {{"x", REG_DWORD, Bytes({0x64, 0, 0, 0})},
                       {"y", REG_DWORD, Bytes({0xF6, 0xFF, 0xFF, 0xFF})},
                       {"bDispOnTop", REG_DWORD, Bytes({1, 0, 0, 0})}};
    // One value for each further way of writing data: the empty name as @, a terminated string in
    // quotes, binary as plain hex, and other types as hex with the type number in brackets.
    // "multi" holds just 61,00, since Text stops at the literal's own zero and then adds one.
    // "none" shows that no data leaves nothing after the colon.
    Add(software, "Other").values = {{"", REG_SZ, Text("hello")},
                                     {"blob", REG_BINARY, Bytes({0x00, 0xFF})},
                                     {"multi", REG_MULTI_SZ, Text("a\0", true)},
                                     {"none", REG_NONE, {}}};
    EXPECT_EQ(SerialiseHive(root), std::string(kHeader) +
                                       "\n[Software]\n"
                                       "\n[Software\\Tessamor]\n"
                                       "\n[Software\\Tessamor\\Quorvane]\n"
                                       "\n[Software\\Tessamor\\Quorvane\\Settings]\n"
                                       "\"x\"=dword:00000064\n"
                                       "\"y\"=dword:fffffff6\n"
                                       "\"bDispOnTop\"=dword:00000001\n"
                                       "\n[Software\\Other]\n"
                                       "@=\"hello\"\n"
                                       "\"blob\"=hex:00,ff\n"
                                       "\"multi\"=hex(7):61,00\n"
                                       "\"none\"=hex(0):\n"
                                       "\n; end of hive\n");
}

// Each byte equals its position, so the place of the break can be read from the text: the first
// line carries 00 to 18, that is 25 bytes, and after the comma, a backslash and a line end the
// list goes on with 19, indented by two blanks.
TEST(HiveFormat, LongDataIsWrappedOverLinesThatReadBackWhole) {
    Key root;
    std::vector<uint8_t> data(60);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i);
    Add(root, "K").values = {{"b", REG_BINARY, data}};
    std::string text = SerialiseHive(root);
    EXPECT_NE(text.find("\"b\"=hex:00,01,"), std::string::npos);
    EXPECT_NE(text.find("18,\\\n  19,"), std::string::npos) << text;
    // ParseHive returns an optional. An empty one is unequal to any key, so this fails on a
    // refused text as well as on wrong bytes.
    EXPECT_EQ(ParseHive(text), root);
}

// Whatever a name or value holds, the file holds it as printable ASCII
// lines, and it reads back exactly.
TEST(HiveFormat, EveryNameAndEveryByteComesBack) {
    // The 255 bytes from 1 to 255, which is also the longest key name the parser takes, as 256
    // bytes are refused further down. The backslash is among them, so in a key name it has to come
    // back as part of the name and not split the path.
    std::string allBytes;
    for (int c = 1; c < 256; ++c) allBytes.push_back(static_cast<char>(c));
    // i * 31 alone would repeat every 256 bytes. Adding i >> 9 shifts the pattern by one after
    // each 512 bytes, so it repeats only after 128 KiB, and a wrapped line that is lost, doubled
    // or misplaced does not go unseen.
    std::vector<uint8_t> mebibyte(1 << 20);
    for (size_t i = 0; i < mebibyte.size(); ++i)
        mebibyte[i] = static_cast<uint8_t>(i * 31 + (i >> 9));
    struct Case {
        const char* what;
        std::string keyName;
        Value value;
    } cases[] = {
        {"plain", "Settings", {"x", REG_DWORD, Bytes({1, 2, 3, 4})}},
        {"newline and quote in names",
         "a\nb\"c",
         {"line\none \"quoted\"", REG_DWORD, Bytes({0, 0, 0, 0})}},
        {"escape characters as text",
         "%41 [x] \\y %",
         {"\\x41 \\n %41", REG_SZ, Text("\\x41 \\\\n")}},
        {"non-ASCII bytes",
         "caf\xC3\xA9 \xFF",
         {"\x80\xFE", REG_SZ, Text("\xE6\x99\x82\xE8\xA8\x88")}},
        {"every byte in a name", allBytes.substr(0, 255), {allBytes, REG_SZ, Text(allBytes)}},
        {"blanks at both ends", "  spaced  ", {" v ", REG_SZ, Text("  two  ")}},
        {"default value", "K", {"", REG_DWORD, Bytes({5, 0, 0, 0})}},
        {"string without terminator", "K", {"s", REG_SZ, Text("abc", false)}},
        {"string with a zero inside", "K", {"s", REG_SZ, Text(std::string("a\0b", 3))}},
        {"empty string", "K", {"s", REG_SZ, Text("")}},
        {"no data at all", "K", {"s", REG_SZ, {}}},
        {"short dword", "K", {"d", REG_DWORD, Bytes({5})}},
        {"long dword", "K", {"d", REG_DWORD, Bytes({1, 2, 3, 4, 5})}},
        {"empty binary", "K", {"b", REG_BINARY, {}}},
        {"type zero", "K", {"t", REG_NONE, Bytes({9})}},
        {"largest type", "K", {"t", 0xFFFFFFFF, Bytes({1, 2})}},
        {"qword", "K", {"q", REG_QWORD, Bytes({1, 2, 3, 4, 5, 6, 7, 8})}},
        {"a 1 MiB binary", "K", {"big", REG_BINARY, mebibyte}},
    };
    for (const auto& c : cases) {
        Key root;
        // Each case gets a tree of its own with one value, two keys deep, so the odd key name is
        // written as the last part of a path.
        Add(Add(root, "Software"), c.keyName).values = {c.value};
        std::string text = SerialiseHive(root);
        for (char ch : text) {
            unsigned char u = static_cast<unsigned char>(ch);
            // Only the line end and 0x20 to 0x7E may appear. Tabs, carriage returns and bytes from
            // 0x7F up must therefore have been escaped. The assertion ends the test at the first
            // bad byte instead of reporting each one in a long text.
            ASSERT_TRUE(ch == '\n' || (u >= 0x20 && u < 0x7F)) << c.what << ": byte " << int(u);
        }
        auto back = ParseHive(text);
        ASSERT_TRUE(back.has_value()) << c.what << "\n" << text.substr(0, 400);
        // Compared inside EXPECT_TRUE so that a failure prints the first 400 characters of the
        // text and not two whole trees, one of which holds a mebibyte.
        EXPECT_TRUE(*back == root) << c.what << "\n" << text.substr(0, 400);
    }
}

// The root has no name, so its values stand under an empty pair of brackets, ahead of the first
// subkey. Without that line they would be values before any key, which the parser refuses.
TEST(HiveFormat, ValuesOfTheRootKeepTheirPlace) {
    Key root;
    root.values = {{"top", REG_DWORD, Bytes({1, 0, 0, 0})}};
    Add(root, "A");
    std::string text = SerialiseHive(root);
    EXPECT_NE(text.find("\n[]\n\"top\"=dword:00000001\n\n[A]\n"), std::string::npos) << text;
    EXPECT_EQ(ParseHive(text), root);
}

// What a person editing the file may write: each text holds one value,
// K\V, whose type and bytes are given.
TEST(HiveFormat, AcceptsWhatAnEditorLeaves) {
    struct Case {
        const char* what;
        std::string text;
        DWORD type;
        std::vector<uint8_t> data;
    } cases[] = {
        {"CRLF line ends", "win32-port hive 1\r\n[K]\r\n\"V\"=dword:00000010\r\n", REG_DWORD,
         Bytes({0x10, 0, 0, 0})},
        {"no final line end", "win32-port hive 1\n[K]\n\"V\"=dword:00000010", REG_DWORD,
         Bytes({0x10, 0, 0, 0})},
        {"blanks, comments, empty lines",
         "win32-port hive 1  \n\n ; note\n  [K]  \n\t\"V\" = dword:1 \n", REG_DWORD,
         Bytes({1, 0, 0, 0})},
        {"byte-order mark", "\xEF\xBB\xBFwin32-port hive 1\n[K]\n\"V\"=dword:1\n", REG_DWORD,
         Bytes({1, 0, 0, 0})},
        {"upper-case hex", "win32-port hive 1\n[K]\n\"V\"=dword:ABCDEF\n", REG_DWORD,
         Bytes({0xEF, 0xCD, 0xAB, 0})},
        {"spaces in a hex list", "win32-port hive 1\n[K]\n\"V\"=hex: 01 , 02,03\n", REG_BINARY,
         Bytes({1, 2, 3})},
        {"a hex list over lines", "win32-port hive 1\n[K]\n\"V\"=hex(4):01,\\\n\t02,03,\\\n  04\n",
         REG_DWORD, Bytes({1, 2, 3, 4})},
        {"raw UTF-8 in a string", "win32-port hive 1\n[K]\n\"V\"=\"\xC3\xA9\"\n", REG_SZ,
         Bytes({0xC3, 0xA9, 0})},
        {"a name given twice: the later counts",
         "win32-port hive 1\n[K]\n\"V\"=dword:1\n\"v\"=dword:2\n", REG_DWORD, Bytes({2, 0, 0, 0})},
        {"a key given twice: merged",
         "win32-port hive 1\n[K]\n\"V\"=dword:1\n[k\\S]\n[K]\n\"W\"=dword:2\n", REG_DWORD,
         Bytes({1, 0, 0, 0})},
        {"key names in another case", "win32-port hive 1\n[k]\n[K]\n\"V\"=hex:\n", REG_BINARY, {}},
    };
    for (const auto& c : cases) {
        auto parsed = ParseHive(c.text);
        ASSERT_TRUE(parsed.has_value()) << c.what;
        // Looked up as K although some texts write [k], so this also relies on names being matched
        // in any case.
        const Key* key = port::reg::FindPath(*parsed, {"K"});
        ASSERT_NE(key, nullptr) << c.what;
        const Value* value = port::reg::FindValue(*key, "V");
        // In the case of a key given twice, V stands in the first [K] section only. Finding it
        // shows that the second section adds to the key and does not start it afresh.
        ASSERT_NE(value, nullptr) << c.what;
        EXPECT_EQ(value->type, c.type) << c.what;
        EXPECT_EQ(value->data, c.data) << c.what;
        // Sections that name the same key, in whatever case, must end up as one entry and not as
        // two that a lookup would choose between.
        EXPECT_EQ(parsed->subkeys.size(), 1u) << c.what;
    }
}

// Two lower-case digits, the high half first: 199 gives "c7". Both digits are needed even for
// small numbers, because the parser refuses a one-digit byte in a hex list.
std::string HexByte(int byte) {
    const char digits[] = "0123456789abcdef";
    return {digits[(byte >> 4) & 15], digits[byte & 15]};
}

// Keys and values are found through an index once a key holds more than a
// few: long lists must answer as short ones do, in any case of the name, the
// later of two lines counting, and the file's order kept for writing.
TEST(HiveFormat, LongListsFindNamesAsShortOnesDo) {
    // The largest count has to stay below 256, as each value's byte is its number. At 200 the
    // highest is 199, so the ff given to NAME0 below is no other value's byte.
    for (int count : {3, 9, 200}) {
        SCOPED_TRACE(std::to_string(count) + " of each");
        std::string text = "win32-port hive 2\n[K]\n";
        // Written from the highest number down, so the file's order differs from the sorted one
        // and a list that came back sorted would be noticed.
        for (int i = count - 1; i >= 0; --i)
            text += "\"Name" + std::to_string(i) + "\"=hex:" + HexByte(i) + "\n";
        text += "\"NAME0\"=hex:ff\n";  // the same name again, in capitals: it counts
        for (int i = count - 1; i >= 0; --i) text += "[K\\Sub" + std::to_string(i) + "]\n";
        // Opens Sub0 again in other capitals and puts a value in it. It must reach the key already
        // there, which the size check on the subkeys and the search for "in" both confirm.
        text += "[k\\SUB0]\n\"in\"=hex:\n; end of hive\n";
        auto parsed = ParseHive(text);
        ASSERT_TRUE(parsed.has_value());
        const Key copy = *parsed;  // an index is not shared by a copy, but made again
        for (const Key* hive : {static_cast<const Key*>(&*parsed), &copy}) {
            const Key* k = port::reg::FindPath(*hive, {"k"});
            ASSERT_NE(k, nullptr);
            // The text has count + 1 value lines. NAME0 replaces the data of Name0 and adds no
            // entry, so the size is still count.
            ASSERT_EQ(k->values.size(), static_cast<size_t>(count));
            ASSERT_EQ(k->subkeys.size(), static_cast<size_t>(count));
            EXPECT_EQ(k->values[0].name, "Name" + std::to_string(count - 1));  // the file's order
            for (int i = 0; i < count; ++i) {
                std::string lower = "name" + std::to_string(i), upper = "SUB" + std::to_string(i);
                const Value* v = port::reg::FindValue(*k, lower);
                ASSERT_NE(v, nullptr) << lower;
                // Name0 carries the ff of the later line; the others carry their own number.
                EXPECT_EQ(v->data[0], i == 0 ? 0xFF : i) << lower;
                ASSERT_NE(port::reg::FindPath(*hive, {"K", upper}), nullptr) << upper;
            }
            EXPECT_EQ(port::reg::FindValue(*k, "Name0")->name, "Name0");  // the first case kept
            // Sub0 was written last of the new keys, so it sits at count - 1.
            EXPECT_NE(port::reg::FindValue(k->subkeys[count - 1], "in"), nullptr);
            // Names that nearly match must not be found: the number just past the last one, and
            // "Sub", which is only the beginning of existing names.
            EXPECT_EQ(port::reg::FindValue(*k, "Name" + std::to_string(count)), nullptr);
            EXPECT_EQ(port::reg::FindPath(*hive, {"K", "Sub"}), nullptr);
        }
        // Written back in the file's order, so the text reads back equal.
        std::string written = SerialiseHive(*parsed);
        EXPECT_LT(written.find("[K\\Sub" + std::to_string(count - 1) + "]"),
                  written.find("[K\\Sub0]"));
        // `parsed` is known to hold a hive here, so a refusal of the written text cannot pass as
        // two empty optionals being equal.
        EXPECT_EQ(ParseHive(written), parsed);
    }
}

// Text of nothing but blanks and line ends needs no signature and gives a root without keys or
// values. As soon as there is other content, a missing signature is refused, as the next test
// shows.
TEST(HiveFormat, AnEmptiedFileIsAnEmptyHive) {
    for (const char* text : {"", "\n", "  \r\n\n"}) {
        auto parsed = ParseHive(text);
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(*parsed, Key{});
    }
}

TEST(HiveFormat, RefusesWhatIsNotAWholeHive) {
    // Most cases build on a version-1 signature, because version 1 needs no end line. With version
    // 2 they would be refused for the missing end alone, and the fault each one names would go
    // untested.
    const std::string h = "win32-port hive 1\n";
    std::string deep = "[";
    // Joins 513 names with backslashes into a single path, k\k\k and so on; the closing bracket is
    // added in the case itself.
    for (int i = 0; i < 513; ++i) deep += i == 0 ? "k" : "\\k";
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"no signature", "[K]\n\"V\"=dword:1\n"},
        {"another version", "win32-port hive 3\n[K]\n; end of hive\n"},
        {"a value before any key", h + "\"V\"=dword:1\n"},
        {"a line of neither kind", h + "[K]\nV=dword:1\n"},
        {"no closing bracket", h + "[K\n"},
        {"an empty key name", h + "[K\\\\L]\n"},
        {"a key name of 256 bytes", h + "[" + std::string(256, 'k') + "]\n"},
        {"keys 513 deep", h + deep + "]\n"},
        {"a bad percent escape", h + "[K%4]\n"},
        {"a control byte in a key name", h + "[K\x01]\n"},
        {"an unterminated name", h + "[K]\n\"V=dword:1\n"},
        {"no equals sign", h + "[K]\n\"V\" dword:1\n"},
        {"an unknown escape", h + "[K]\n\"V\\q\"=dword:1\n"},
        {"a short hex escape", h + "[K]\n\"V\"=\"\\x4\"\n"},
        {"a control byte in a string", h + "[K]\n\"V\"=\"a\x02\"\n"},
        {"something after a string", h + "[K]\n\"V\"=\"a\" x\n"},
        {"an unknown data form", h + "[K]\n\"V\"=qword:1\n"},
        {"a dword of nine digits", h + "[K]\n\"V\"=dword:000000001\n"},
        {"a dword without digits", h + "[K]\n\"V\"=dword:\n"},
        {"a one-digit byte", h + "[K]\n\"V\"=hex:1\n"},
        {"a missing byte", h + "[K]\n\"V\"=hex:01,,02\n"},
        {"a trailing comma", h + "[K]\n\"V\"=hex:01,\n"},
        {"a bad type", h + "[K]\n\"V\"=hex(zz):01\n"},
        {"a type without colon", h + "[K]\n\"V\"=hex(1)01\n"},
        {"a continuation at the end", h + "[K]\n\"V\"=hex:01,\\\n"},
        {"a value name of 16384 bytes", h + "[K]\n\"" + std::string(16384, 'n') + "\"=dword:1\n"},
        {"binary garbage", std::string("\x00\x01\x02\xFF", 4)},
    };
    for (const auto& c : cases) EXPECT_FALSE(ParseHive(c.text).has_value()) << c.what;
}

// A later build's hive is told apart by its first line alone (whatever
// follows it, which this build cannot judge); anything else is not, and
// ParseHive reads or refuses it as before.
TEST(HiveFormat, AHiveOfALaterBuildIsToldByItsFirstLine) {
    struct Case {
        const char* what;
        std::string text;
        // What LaterHiveVersion should return: the version named, or 0 when the text is not a
        // later hive. A number too large for 32 bits is held at the largest value instead of
        // wrapping round to a small, known version.
        unsigned later;
    } cases[] = {
        {"version 3", "win32-port hive 3\n[K]\n; end of hive\n", 3},
        {"version 3 with CRLF and a byte-order mark", "\xEF\xBB\xBFwin32-port hive 3\r\n", 3},
        {"version 3 alone, no line end", "win32-port hive 3", 3},
        {"words after the version", "win32-port hive 12 zstd\n\x01\x02", 12},
        {"a version past 32 bits", "win32-port hive 99999999999999999999\n", 0xFFFFFFFFu},
        {"garbage after a later first line", std::string("win32-port hive 4\n\0\xFF", 20), 4},
        {"version 2", "win32-port hive 2\n; end of hive\n", 0},
        {"version 1", "win32-port hive 1\n", 0},
        {"version 0", "win32-port hive 0\n", 0},
        {"a leading zero", "win32-port hive 03\n", 0},
        {"a sign", "win32-port hive -3\n", 0},
        {"letters after the digits", "win32-port hive 3x\n", 0},
        {"no version", "win32-port hive \n", 0},
        {"on the second line", "\nwin32-port hive 3\n", 0},
        {"another signature", "win32-port hives 3\n", 0},
        {"empty", "", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(port::reg::LaterHiveVersion(c.text), c.later) << c.what;
        // Nothing is checked about parsing when the result is 0, since those texts differ: version
        // 1 is a hive, while version 0 is not.
        if (c.later != 0) {
            EXPECT_FALSE(ParseHive(c.text).has_value()) << c.what;
        }
    }
}

// Version 2 ends with its end line, so a hive cut short is told from a whole
// one at every byte; version 1, written before it, is read as it stands.
TEST(HiveFormat, AVersion2HiveIsWholeOnlyWithItsEndLine) {
    Key root;
    Add(Add(root, "Software"), "App").values = {{"x", REG_DWORD, Bytes({0x64, 0, 0, 0})},
                                               {"b", REG_BINARY, std::vector<uint8_t>(60, 7)}};
    const std::string whole = SerialiseHive(root);
    ASSERT_TRUE(whole.ends_with("\n; end of hive\n")) << whole;
    // Cut after `"x"=dword:0000`: read as version 1, it would be a smaller
    // hive, x = 0 and b gone.
    size_t x = whole.find("\"x\"=dword:0000");
    ASSERT_NE(x, std::string::npos);
    // `"x"=dword:0000` is 14 characters long, so the cut falls in the middle of 00000064, after
    // its first four digits.
    std::string cut = whole.substr(0, x + 14), asVersion1 = cut;
    // The signature up to the version is 16 characters, so index 16 is the digit itself; changing
    // it from 2 to 1 leaves all else alike.
    asVersion1[std::string_view("win32-port hive ").size()] = '1';
    auto smaller = ParseHive(asVersion1);
    ASSERT_TRUE(smaller.has_value());
    EXPECT_EQ(port::reg::FindValue(smaller->subkeys.at(0).subkeys.at(0), "x")->data,
              Bytes({0, 0, 0, 0}));
    EXPECT_FALSE(ParseHive(cut).has_value());
    // Two lengths are left out on purpose. Length 0 is an empty text, which counts as an empty
    // hive, and whole.size() - 1 drops only the final line end, which is accepted below.
    for (size_t length = 1; length + 1 < whole.size(); ++length)
        EXPECT_FALSE(ParseHive(whole.substr(0, length)).has_value()) << "cut at " << length;
    // A last line end left without its line end is still the end.
    EXPECT_EQ(ParseHive(whole.substr(0, whole.size() - 1)), root);

    struct Case {
        const char* what;
        std::string text;
        bool whole;
    } cases[] = {
        {"CRLF and blanks after the end", "win32-port hive 2\r\n[K]\r\n; end of hive  \r\n\r\n \n", true},
        {"an indented end line", "win32-port hive 2\n[K]\n\t; end of hive\n", true},
        {"an empty version-2 hive", "win32-port hive 2\n; end of hive\n", true},
        {"only the signature", "win32-port hive 2\n", false},
        {"the end line cut", "win32-port hive 2\n[K]\n; end of hi", false},
        {"lines after the end", "win32-port hive 2\n; end of hive\n[K]\n", false},
        {"another comment last", "win32-port hive 2\n[K]\n; end of hive\n; more\n", false},
        {"a continued hex list last", "win32-port hive 2\n[K]\n\"V\"=hex:01,\\\n; end of hive\n", false},
        {"version 1 without an end", "win32-port hive 1\n[K]\n\"V\"=dword:0000\n", true},
        {"version 1 with an end line", "win32-port hive 1\n[K]\n; end of hive\n", true},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseHive(c.text).has_value(), c.whole) << c.what;
}

// A value larger than the registry calls store is refused from the file too.
TEST(HiveFormat, RefusesAValueOverTheLargestData) {
    // Builds a whole version-2 hive whose single string has `textBytes` letters, so that its size
    // alone decides whether it is read.
    auto hive = [](size_t textBytes) {
        std::string text = "win32-port hive 2\n[K]\n\"s\"=\"";
        text.append(textBytes, 'a');
        return text + "\"\n; end of hive\n";
    };
    // A string's data is its text and the terminating zero.
    auto largest = ParseHive(hive(port::reg::kMaxData - 1));
    ASSERT_TRUE(largest.has_value());
    EXPECT_EQ(port::reg::FindValue(largest->subkeys.at(0), "s")->data.size(), port::reg::kMaxData);
    // One letter more, and with the zero the data is kMaxData + 1 bytes.
    EXPECT_FALSE(ParseHive(hive(port::reg::kMaxData)).has_value());
}

// The fuzzer starts from these; they stay whole hives as the format moves on.
TEST(HiveFormat, TheFuzzSeedsAreHives) {
    // Counted because a loop over an empty folder would check nothing and still pass.
    int seeds = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(QUORVANE_SOURCE_DIR "/fuzz/corpus/hive")) {
        EXPECT_TRUE(ParseHive(support::ReadFile(entry.path().string())).has_value())
            << entry.path();
        ++seeds;
    }
    EXPECT_GT(seeds, 0);
}

}  // namespace
