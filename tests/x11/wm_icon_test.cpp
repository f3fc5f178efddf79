// The clock's window as the window manager sees it: _NET_WM_ICON carries the
// program's icon, every image of its icon group, read back with xprop.
#include <sstream>

#include <gtest/gtest.h>

#include "clock_desktop.h"
#include "resources/icon_group.h"

namespace {

using namespace x11test;

// The numbers of a CARDINAL property, as xprop prints them in decimal.
std::vector<unsigned long> Cardinals(const std::string& xpropLine) {
    std::vector<unsigned long> numbers;
    auto at = xpropLine.find('=');
    if (at == std::string::npos) return numbers;
    std::string list = xpropLine.substr(at + 1);
    for (char& c : list)
        if (c == ',') c = ' ';
    std::istringstream in(list);
    for (unsigned long n; in >> n;) numbers.push_back(n);
    return numbers;
}

// What the property should hold for the program's icon group at `sizes`:
// width, height, then each pixel as opaque ARGB, or 0 where the mask is set.
std::vector<unsigned long> Expected(std::initializer_list<int> sizes) {
    std::vector<unsigned long> numbers;
    for (int size : sizes) {
        auto image = port::res::LoadIconImage(port::testing::Instance(), MAKEINTRESOURCEA(IDI_TRAY),
                                              size, size);
        if (!image) return {};
        numbers.push_back(static_cast<unsigned long>(size));
        numbers.push_back(static_cast<unsigned long>(size));
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                numbers.push_back(image->Transparent(x, y) ? 0
                                                           : 0xFF000000ul | image->colour.At(x, y));
    }
    return numbers;
}

// The program registers its class without an icon; its window shows the
// program's own icon (its module's icon group, as a shell shows it) at
// both sizes the group has, smallest first, with the mask as transparency.
TEST_F(ClockOnDesktop, ItsWindowCarriesTheProgramsIconAtEverySizeOfTheGroup) {
    unsigned long clock = StartClock();
    ASSERT_NE(clock, 0u);
    std::string line =
        desktop_.Tool("xprop -id " + Hex(clock) + " -f _NET_WM_ICON 32c _NET_WM_ICON");
    EXPECT_NE(line.find("_NET_WM_ICON(CARDINAL)"), std::string::npos) << line;
    std::vector<unsigned long> got = Cardinals(line), want = Expected({16, 32});
    ASSERT_EQ(want.size(), 2u + 16 * 16 + 2 + 32 * 32);
    ASSERT_EQ(got.size(), want.size()) << line.substr(0, 200);
    EXPECT_TRUE(got == want);
    EXPECT_EQ(got[2], 0u) << "the 16 x 16 image's corner is clear";
    EXPECT_EQ(Terminate(), 0);
}

}  // namespace
