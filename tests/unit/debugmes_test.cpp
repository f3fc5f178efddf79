// The debug channel's line: prefix, message, line end, and never more than
// 256 bytes however long the message.
#include <climits>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "common/debugmes.h"
#include "port/testing.h"

namespace {

TEST(DebugMes, WritesOnePrefixedLine) {
    port::testing::ClearDebugLines();
    DebugMes("BitBlt1 failed");
    ASSERT_EQ(port::testing::DebugLines().size(), 1u);
    EXPECT_EQ(port::testing::DebugLines()[0], "DebugMes: BitBlt1 failed\r\n");
}

TEST(DebugMes, ALongMessageIsCutToFitTheLine) {
    for (size_t length : {243u, 244u, 300u, 1023u, 5000u}) {
        port::testing::ClearDebugLines();
        std::string message(length, 'x');
        DebugMes(message.c_str());
        const std::string& line = port::testing::DebugLines().at(0);
        EXPECT_EQ(line.size(), std::min<size_t>(length, 243) + 12) << length;
        EXPECT_EQ(line.rfind("DebugMes: ", 0), 0u);
        EXPECT_EQ(line.substr(line.size() - 2), "\r\n");
    }
}

TEST(DebugMes, FormatsItsArguments) {
    port::testing::ClearDebugLines();
    DebugMes("%s=%d (%04x)", "n", -12, 0xBEEF);
    EXPECT_EQ(port::testing::DebugLines().at(0), "DebugMes: n=-12 (beef)\r\n");
}

TEST(Wsprintf, StopsAt1024BytesAsTheSystemDoes) {
    std::string big(3000, 'y');
    char out[1100];
    std::memset(out, '#', sizeof out);
    int n = wsprintfA(out, "%s%s", big.c_str(), big.c_str());
    EXPECT_EQ(n, 1023);
    EXPECT_EQ(out[1023], '\0');
    EXPECT_EQ(out[1024], '#');
}

TEST(Wsprintf, TheConversionsTheProgramUses) {
    struct Case {
        const char* format;
        int value;
        const char* expected;
    } cases[] = {
        {"%02d", 7, "07"}, {"%02d", 23, "23"}, {"%d", -2147483647 - 1, "-2147483648"},
        {"%u", -1, "4294967295"}, {"%X", 0xABC, "ABC"}, {"%5d|", 42, "   42|"},
        {"%-4d|", 9, "9   |"}, {"100%%", 0, "100%"},
    };
    for (const auto& c : cases) {
        char out[64];
        wsprintfA(out, c.format, c.value);
        EXPECT_STREQ(out, c.expected) << c.format;
    }
    char out[64];
    wsprintfA(out, "Quorvane  Ver.%s (Build no.%s)", "1.00", "01");
    EXPECT_STREQ(out, "Quorvane  Ver.1.00 (Build no.01)");
}

// "%02d" has a path of its own for the clock's fields; every value, and the
// 1,024-byte limit, come out as the general conversion ("%002d") puts them.
TEST(Wsprintf, TwoDigitFieldsAsTheGeneralConversion) {
    for (int value : {0, 1, 9, 10, 42, 99, 100, 101, 12345, -1, -9, -10, -99, -100, INT_MAX, INT_MIN}) {
        char fast[64], general[64];
        wsprintfA(fast, "<%02d:%02d>", value, 7);
        wsprintfA(general, "<%002d:%002d>", value, 7);
        EXPECT_STREQ(fast, general) << value;
    }
    char out[16];
    wsprintfA(out, "%02d:%02d:%02d", 9, 5, 0);
    EXPECT_STREQ(out, "09:05:00");
    // Near the limit: a field that would cross it is cut as the general path
    // cuts it, whatever plain characters come before and after.
    for (size_t lead = 1017; lead <= 1024; ++lead) {
        for (const char* tail : {"%02d", "%02d!", "%02d%02d"}) {
            std::string fast = std::string(lead, 'z') + tail, general = fast;
            for (size_t at; (at = general.find("%02d")) != std::string::npos;) general.replace(at, 4, "%002d");
            char fastOut[1100], generalOut[1100];
            int fastLength = wsprintfA(fastOut, fast.c_str(), 42, 7);
            int generalLength = wsprintfA(generalOut, general.c_str(), 42, 7);
            EXPECT_EQ(fastLength, generalLength) << lead << tail;
            EXPECT_STREQ(fastOut, generalOut) << lead << tail;
        }
    }
}

}  // namespace
