// Icon group 104 as compiled: its directory, its three images, the tray
// image pixel by pixel, the choice of image for a size, and the icon
// parsers on input that they must refuse.
#include <set>

#include <gtest/gtest.h>

#include "common/resource.h"
#include "resource_bytes.h"
#include "resources/dib.h"
#include "resources/icon_group.h"

namespace {

using port::res::DecodeIconImage;
using port::res::IconDirEntry;
using port::res::IconImage;
using port::res::ParseIconGroup;

// Colours here are 0xRRGGBB. The position in the list matters as much as the value, because the
// directory test compares palette entry k with element k.
const std::vector<uint32_t> kStandard16 = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

// A failed parse is recorded but does not stop the test, since EXPECT only notes it. The caller
// then gets an empty list, which its own ASSERT on the size or on the picked entry turns into a
// stop before anything is indexed.
std::vector<IconDirEntry> Group() {
    auto entries = ParseIconGroup(restest::Resource(RT_GROUP_ICON, IDI_TRAY));
    EXPECT_TRUE(entries);
    return entries.value_or(std::vector<IconDirEntry>{});
}

// Decodes one image by its own id, without going through the group. A failure yields a default
// image, so callers assert the size before they read pixels.
IconImage Image(int id) {
    auto image = DecodeIconImage(restest::Resource(RT_ICON, id));
    EXPECT_TRUE(image) << "image " << id;
    return image.value_or(IconImage{});
}

TEST(TrayIcon, GroupDescribesThreeImages) {
    struct Expected {
        int width, height, colourCount, bitCount, id;
    } const expected[] = {
        {32, 32, 16, 4, 1},
        {32, 32, 0, 8, 2},  // 0: 256 colours
        {16, 16, 16, 4, 3},
    };
    auto entries = Group();
    // The loop indexes entries by the expected table's length, so a wrong count has to end the
    // test here.
    ASSERT_EQ(entries.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const IconDirEntry& e = entries[i];
        EXPECT_EQ(e.width, expected[i].width) << "entry " << i;
        EXPECT_EQ(e.height, expected[i].height) << "entry " << i;
        EXPECT_EQ(e.colourCount, expected[i].colourCount) << "entry " << i;
        EXPECT_EQ(e.planes, 1) << "entry " << i;
        EXPECT_EQ(e.bitCount, expected[i].bitCount) << "entry " << i;
        EXPECT_EQ(e.Depth(), expected[i].bitCount) << "entry " << i;
        EXPECT_EQ(e.id, expected[i].id) << "entry " << i;
        // Each image's data is as long as the directory says, and its DIB
        // agrees on the size and depth, with twice the height for the mask.
        auto data = restest::Resource(RT_ICON, e.id);
        EXPECT_EQ(data.size(), e.bytes) << "entry " << i;
        auto header = port::res::ParseDibHeader(data, e.height);
        ASSERT_TRUE(header) << "entry " << i;
        EXPECT_EQ(header->width, e.width);
        EXPECT_EQ(header->height, 2 * e.height);
        EXPECT_EQ(header->bitCount, e.bitCount);
        // A full palette is expected for the depth: 1 << 4 is 16 entries, 1 << 8 is 256.
        EXPECT_EQ(header->paletteEntries, 1u << e.bitCount);
        if (e.bitCount == 4) {  // the standard palette, in its usual order
            for (uint32_t k = 0; k < 16; ++k) {
                // A palette entry takes four bytes, blue first, then green, red and an unused one.
                // Entry 1 is stored as 00 00 80 and reassembles to 0x800000.
                const uint8_t* q = data.data() + header->paletteOffset + k * 4;
                EXPECT_EQ(static_cast<uint32_t>(q[2] << 16 | q[1] << 8 | q[0]), kStandard16[k])
                    << "entry " << i << " colour " << k;
            }
        }
    }
}

// The tray image. T transparent, W white, K black, S silver, D grey, G green, L lime.
const char* const kTrayImage[16] = {
    "TWWWWWWWWWWWWWWK",  // 0
    "TWSSSSGGLGGSSSSK",  // 1
    "TWDDDGGGLGGGDDDK",  // 2
    "TWSSGGGGGGGGGGSK",  // 3
    "TWDGGGGGGGGGGGDK",  // 4
    "TWGGGGGGGGGSSGGK",  // 5
    "TWGGGGSSGGSGGGGK",  // 6
    "TWLLGGGGSSGGGLLK",  // 7
    "TWGGGGGGGGGGGGGK",  // 8
    "TWGGGGGGGGGGGGGK",  // 9
    "TWSGGGGGGGGGGGSK",  // 10
    "TWDGGGGGGGGGGDDK",  // 11
    "TWSSSGGGLGGGSSSK",  // 12
    "TWDDDDGGLGGDDDDK",  // 13
    "TKKKKKKKKKKKKKKK",  // 14
    "TTTTTTTTTTTTTTTT",  // 15
};

// K and T both give black, so the colour alone cannot tell them apart; the test checks the mask
// separately for that.
uint32_t LetterColour(char letter) {
    switch (letter) {
        case 'W':
            return 0xFFFFFF;
        case 'S':
            return 0xC0C0C0;
        case 'D':
            return 0x808080;
        case 'G':
            return 0x008000;
        case 'L':
            return 0x00FF00;
        default:
            return 0x000000;  // K, and T: black under the mask leaves the screen as it is
    }
}

TEST(TrayIcon, SixteenPixelImageIsExactlyTheDesign) {
    // Loading through the group, not by image id, makes this test cover the choice of image as
    // well as its decoding.
    auto loaded =
        port::res::LoadIconImage(port::testing::Instance(), MAKEINTRESOURCEA(IDI_TRAY), 16, 16);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->width, 16);
    ASSERT_EQ(loaded->height, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // The row comes first in the table and the column second. In row 0, x = 0 is T, so
            // masked and black, while x = 15 is K, black too but opaque.
            char letter = kTrayImage[y][x];
            EXPECT_EQ(loaded->Transparent(x, y), letter == 'T') << "(" << x << ", " << y << ")";
            EXPECT_EQ(loaded->colour.At(x, y), LetterColour(letter))
                << "(" << x << ", " << y << ")";
        }
}

TEST(TrayIcon, LargeImagesAreOpaqueAndShowTheDesign) {
    // Image 1 is the 4-bit one and image 2 the 8-bit one, both 32 x 32.
    for (int id : {1, 2}) {
        IconImage image = Image(id);
        ASSERT_EQ(image.width, 32);
        ASSERT_EQ(image.height, 32);
        // Gathers the distinct colours, for the checks below on colours whose position is not
        // fixed and on how many there are.
        std::set<uint32_t> colours;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                EXPECT_FALSE(image.Transparent(x, y))
                    << "image " << id << " (" << x << ", " << y << ")";
                colours.insert(image.colour.At(x, y));
            }
        // Lime marks at 12, 3, 6 and 9 o'clock, three pixels long.
        for (int i = 0; i < 3; ++i) {
            // The four marks map onto each other in a half turn about the centre, (x, y) to (31 -
            // x, 31 - y): the top one starts at (15, 4) and the bottom one at (16, 27). Hence 15
            // for top and left but 16 for right and bottom.
            EXPECT_EQ(image.colour.At(15, 4 + i), 0x00FF00u) << "image " << id;
            EXPECT_EQ(image.colour.At(27 - i, 16), 0x00FF00u) << "image " << id;
            EXPECT_EQ(image.colour.At(16, 27 - i), 0x00FF00u) << "image " << id;
            EXPECT_EQ(image.colour.At(4 + i, 15), 0x00FF00u) << "image " << id;
        }
        EXPECT_EQ(image.colour.At(31, 31), 0u) << "image " << id;  // dark bottom-right edge
        if (id == 1) {
            EXPECT_EQ(image.colour.At(0, 0), 0x808080u);    // the grey bevel
            EXPECT_EQ(image.colour.At(16, 22), 0x008000u);  // the face
            EXPECT_TRUE(colours.count(0xC0C0C0));           // the hands
        } else {
            // The mask keeps the low byte, which is blue in 0xRRGGBB, so only that channel is held
            // to 0xE0 or more.
            EXPECT_GE(image.colour.At(0, 0) & 0xFF, 0xE0u);  // near-white top left
            for (uint32_t green : {0x99CC99u, 0x669966u, 0x336633u})
                EXPECT_TRUE(colours.count(green)) << std::hex << green;
            EXPECT_GT(colours.size(), 16u);  // more than a 16-colour image could hold
        }
    }
}

// Size outranks depth: 16 x 16 at 32 bits takes the 4-bit image 3, although image 2 is deeper.
// Among the two 32 x 32 images, a request for 32 bits gets the 8-bit one and a request for 1 bit
// the 4-bit one. Sizes outside the stored range fall to the nearest: 48 gives 32 and 8 gives 16.
TEST(TrayIcon, ImageIsChosenBySizeThenDepth) {
    auto entries = Group();
    struct Case {
        int cx, cy, depth, id;
    } const cases[] = {
        {16, 16, 32, 3}, {16, 16, 4, 3}, {32, 32, 32, 2}, {32, 32, 8, 2},
        {32, 32, 4, 1},  {32, 32, 1, 1}, {48, 48, 32, 2}, {8, 8, 32, 3},
    };
    for (const Case& c : cases) {
        auto picked = port::res::PickIconEntry(entries, c.cx, c.cy, c.depth);
        ASSERT_TRUE(picked);
        EXPECT_EQ(picked->id, c.id) << c.cx << " x " << c.cy << " at " << c.depth << " bits";
    }
    // An empty directory gives no entry at all.
    EXPECT_FALSE(port::res::PickIconEntry({}, 16, 16, 32));
}

TEST(TrayIcon, LoadedImageHasTheAskedSize) {
    HINSTANCE self = port::testing::Instance();
    // Zero for both sides asks for the image's own size, which for this group is 32, not 16.
    auto natural = port::res::LoadIconImage(self, MAKEINTRESOURCEA(IDI_TRAY), 0, 0);
    ASSERT_TRUE(natural);
    EXPECT_EQ(natural->width, 32);
    // Width and height differ on purpose, so that swapped axes would show; neither matches a
    // stored image, so the pixels must be resampled.
    auto stretched = port::res::LoadIconImage(self, MAKEINTRESOURCEA(IDI_TRAY), 24, 20);
    ASSERT_TRUE(stretched);
    EXPECT_EQ(stretched->width, 24);
    EXPECT_EQ(stretched->height, 20);
    EXPECT_EQ(stretched->colour.pixels.size(), 24u * 20u);
    EXPECT_FALSE(port::res::LoadIconImage(nullptr, MAKEINTRESOURCEA(IDI_TRAY), 16, 16));
    EXPECT_FALSE(port::res::LoadIconImage(self, MAKEINTRESOURCEA(999), 16, 16));
    EXPECT_FALSE(port::res::LoadIconImage(self, MAKEINTRESOURCEA(IDI_TRAY), -16, 16));
    // One past the limit, the smallest side that must be refused for being too large.
    EXPECT_FALSE(port::res::LoadIconImage(self, MAKEINTRESOURCEA(IDI_TRAY), 16,
                                          port::res::kMaxIconSide + 1));
}

TEST(TrayIcon, ParsersRefuseMalformedInput) {
    auto group = restest::Resource(RT_GROUP_ICON, IDI_TRAY);
    restest::ExpectEveryPrefixRefused(group, ParseIconGroup);
    std::vector<uint8_t> cursor(group.begin(), group.end());
    // Bytes 2 and 3 hold the group's type, low byte first; 1 stands for icons.
    cursor[2] = 2;  // a cursor group, not an icon group
    EXPECT_FALSE(ParseIconGroup(cursor));
    std::vector<uint8_t> counted(group.begin(), group.end());
    // The low byte of the entry count. The prefix check above shows there are no spare bytes after
    // the third entry, so a fourth would lie past the end.
    counted[4] = 4;  // one entry more than stored
    EXPECT_FALSE(ParseIconGroup(counted));

    auto image = restest::Resource(RT_ICON, 3);
    restest::ExpectEveryPrefixRefused(image, DecodeIconImage);  // the mask's last row included
    // Works on a fresh copy each time, so the cases do not affect one another. The height is the
    // 4-byte little-endian field at offset 8 of the DIB header; the cast to unsigned makes -32
    // come out as E0 FF FF FF.
    auto withHeight = [&](int32_t height) {
        std::vector<uint8_t> bytes(image.begin(), image.end());
        for (int i = 0; i < 4; ++i)
            bytes[8 + i] = static_cast<uint8_t>(static_cast<uint32_t>(height) >> (8 * i));
        return bytes;
    };
    // The stored height, 16 colour rows plus 16 mask rows. Its success shows that the refusals
    // below come from the changed height and not from the helper.
    EXPECT_TRUE(DecodeIconImage(withHeight(32)));
    EXPECT_FALSE(DecodeIconImage(withHeight(33)));   // not two halves
    EXPECT_FALSE(DecodeIconImage(withHeight(-32)));  // top-down
    EXPECT_FALSE(DecodeIconImage(withHeight(0)));
    EXPECT_FALSE(DecodeIconImage(withHeight(34)));  // a mask row more than stored
}

}  // namespace
