// Icon groups and icon images, with every offset checked.
#include "resources/icon_group.h"

#include <algorithm>
#include <cstdlib>

#include "resources/dib.h"

namespace port::res {

int IconDirEntry::Depth() const {
    if (bitCount != 0) return bitCount;  // icons have one plane
    if (colourCount == 0) return 8;      // 256 colours
    // Finds the smallest depth whose colours cover the count: 2 gives 1 bit, 16 gives 4, and 20
    // gives 5.
    int bits = 0;
    while ((1 << bits) < colourCount) ++bits;
    return bits;
}

std::optional<std::vector<IconDirEntry>> ParseIconGroup(Bytes bytes) {
    // Header: reserved, type, count (2 each); then 14-byte entries: width,
    // height, colour count, reserved (1 each), planes, bit count (2 each),
    // bytes in the image (4), image id (2).
    auto reserved = ReadU16(bytes, 0), type = ReadU16(bytes, 2), count = ReadU16(bytes, 4);
    if (!reserved || !type || !count || *reserved != 0 || *type != 1) return std::nullopt;
    // The count at offset 4 was read, so at least 6 bytes exist and the subtraction cannot wrap.
    // This one test covers the unchecked reads in the loop: two entries need 6 + 28 = 34 bytes.
    if (size_t{*count} * 14 > bytes.size() - 6) return std::nullopt;
    std::vector<IconDirEntry> entries;
    for (size_t i = 0; i < *count; ++i) {
        size_t at = 6 + i * 14;
        IconDirEntry e;
        e.width = bytes[at] != 0 ? bytes[at] : 256;
        e.height = bytes[at + 1] != 0 ? bytes[at + 1] : 256;
        e.colourCount = bytes[at + 2];
        e.planes = *ReadU16(bytes, at + 4);
        e.bitCount = *ReadU16(bytes, at + 6);
        e.bytes = *ReadU32(bytes, at + 8);
        e.id = *ReadU16(bytes, at + 12);
        entries.push_back(e);
    }
    return entries;
}

std::optional<IconDirEntry> PickIconEntry(const std::vector<IconDirEntry>& entries, int cx, int cy,
                                          int depth) {
    const IconDirEntry* best = nullptr;
    // Width and height differences are added, so for 32 x 32 wanted, 16 x 16 and 48 x 48 are
    // equally far at 32 and the depth decides between them.
    auto distance = [&](const IconDirEntry& e) {
        return std::abs(e.width - cx) + std::abs(e.height - cy);
    };
    // Higher is better: any depth that the display shows beats one it does not.
    auto depthRank = [&](const IconDirEntry& e) {
        // On a 32-bit display an 8-bit image ranks 1008 and a 32-bit one 1032. For a depth of 8,
        // 24 bits rank -24 and 32 bits -32, so the shallower one wins.
        return e.Depth() <= depth ? 1000 + e.Depth() : -e.Depth();
    };
    for (const IconDirEntry& e : entries) {
        // Both comparisons are strict, so among entries equal in size and depth the first in the
        // directory stays.
        if (best == nullptr || distance(e) < distance(*best) ||
            (distance(e) == distance(*best) && depthRank(e) > depthRank(*best)))
            best = &e;
    }
    if (best == nullptr) return std::nullopt;
    return *best;
}

std::optional<IconImage> DecodeIconImage(Bytes bytes) {
    // The height field is read ahead of ParseDibHeader because half of it is the row count that
    // call needs: a stored 64 means 32 colour rows and 32 mask rows.
    auto storedHeight = ReadU32(bytes, 8);
    if (!storedHeight) return std::nullopt;
    auto doubled = static_cast<int32_t>(*storedHeight);
    if (doubled <= 0 || doubled % 2 != 0) return std::nullopt;  // icons are stored bottom-up
    int rows = doubled / 2;
    // This proves only that the colour rows fit; the mask gets its own check below. The side limit
    // in ParseDibHeader applies to the doubled height, which holds an icon to 8192 rows.
    auto header = ParseDibHeader(bytes, rows);
    if (!header) return std::nullopt;
    int width = header->width;
    size_t maskOffset = header->bitsOffset + header->stride * static_cast<size_t>(rows);
    // The mask has one bit per pixel and the same 4-byte row padding: 48 pixels take 8 bytes, not
    // 6.
    size_t maskStride = ((static_cast<size_t>(width) + 31) / 32) * 4;
    // ParseDibHeader has shown that the colour rows end inside the input, so maskOffset is at most
    // bytes.size() and the subtraction cannot wrap.
    if (maskStride * static_cast<size_t>(rows) > bytes.size() - maskOffset) return std::nullopt;
    IconImage image{width, rows, gdi::Surface(width, rows, false), gdi::Surface(width, rows, true)};
    for (int y = 0; y < rows; ++y) {
        // Mask rows are stored last row first like the colour rows, but DibPixel does not handle
        // them, so the flip is done here.
        const uint8_t* maskRow =
            bytes.data() + maskOffset + maskStride * static_cast<size_t>(rows - 1 - y);
        for (int x = 0; x < width; ++x) {
            image.colour.Set(x, y, DibPixel(bytes, *header, x, y, rows));
            if ((maskRow[x / 8] >> (7 - x % 8)) & 1) image.mask.Set(x, y, 0xFFFFFF);
        }
    }
    return image;
}

IconImage ScaleIconImage(const IconImage& image, int cx, int cy) {
    if (cx <= 0 || cy <= 0 || cx > kMaxIconSide || cy > kMaxIconSide) return image;
    IconImage scaled{cx, cy, gdi::Surface(cx, cy, false), gdi::Surface(cx, cy, true)};
    for (int y = 0; y < cy; ++y)
        for (int x = 0; x < cx; ++x) {
            // Integer division rounds down, so the source stays inside the image: going from 32 to
            // 48 pixels, x = 47 reads 47 * 32 / 48 = 31.
            int sx = x * image.width / cx, sy = y * image.height / cy;
            scaled.colour.Set(x, y, image.colour.At(sx, sy));
            scaled.mask.Set(x, y, image.mask.At(sx, sy));
        }
    return scaled;
}

std::optional<IconImage> LoadIconImage(HINSTANCE instance, LPCSTR groupName, int cx, int cy) {
    if (cx < 0 || cy < 0 || cx > kMaxIconSide || cy > kMaxIconSide) return std::nullopt;
    auto group = FindResource(instance, RT_GROUP_ICON, groupName);
    if (!group) return std::nullopt;
    auto entries = ParseIconGroup(*group);
    if (!entries) return std::nullopt;
    // A size of 0 is treated as 32 only for choosing the entry; the result then keeps the size of
    // the image that was chosen.
    auto entry = PickIconEntry(*entries, cx != 0 ? cx : 32, cy != 0 ? cy : 32, kDisplayDepth);
    if (!entry) return std::nullopt;
    auto data = FindResource(instance, RT_ICON, MAKEINTRESOURCEA(entry->id));
    if (!data) return std::nullopt;
    auto image = DecodeIconImage(*data);
    if (!image) return std::nullopt;
    // The comparison uses the decoded size rather than the directory's, so an entry that misstates
    // its image still yields the size asked for.
    int wantedCx = cx != 0 ? cx : image->width, wantedCy = cy != 0 ? cy : image->height;
    if (wantedCx == image->width && wantedCy == image->height) return image;
    return ScaleIconImage(*image, wantedCx, wantedCy);
}

std::vector<IconImage> LoadIconGroupImages(HINSTANCE instance, LPCSTR groupName) {
    std::vector<IconImage> images;
    auto group = FindResource(instance, RT_GROUP_ICON, groupName);
    auto entries = group ? ParseIconGroup(*group) : std::nullopt;
    if (!entries) return images;
    // Sorting is by area: 16 x 16 (256) comes before 32 x 32 (1024).
    std::sort(entries->begin(), entries->end(), [](const IconDirEntry& a, const IconDirEntry& b) {
        return a.width * a.height < b.width * b.height;
    });
    for (const IconDirEntry& entry : *entries) {
        // Entries of one size at several depths give a single image, since LoadIconImage already
        // picks the best depth for that size. The test looks at the last image kept, so after a
        // failed load the next entry of the same size is still tried.
        if (!images.empty() && images.back().width == entry.width &&
            images.back().height == entry.height)
            continue;
        if (auto image = LoadIconImage(instance, groupName, entry.width, entry.height))
            images.push_back(std::move(*image));
    }
    return images;
}

std::optional<GroupName> FirstIconGroup(HINSTANCE instance) {
    std::optional<GroupName> first;
    // Named before numbered, names in order, ids from the lowest.
    auto before = [](const GroupName& a, const GroupName& b) {
        // When just one of the two has a name, it goes first, whatever the other's id is.
        if ((a.id == 0) != (b.id == 0)) return a.id == 0;
        return a.id != 0 ? a.id < b.id : a.name < b.name;
    };
    for (const Entry& entry : ModuleResources()) {
        if (!entry.type.Matches(RT_GROUP_ICON)) continue;
        GroupName candidate;
        if (entry.name.isId) {
            // GroupName uses id 0 to say that the group has a name, so a numbered group 0 could
            // not be told apart.
            if (entry.name.id == 0) continue;
            candidate.id = entry.name.id;
        } else {
            // Each UTF-16 unit is narrowed to one char below, which keeps its value only in the
            // ASCII range.
            bool ascii = std::all_of(entry.name.name.begin(), entry.name.name.end(),
                                     [](char16_t c) { return c > 0 && c < 0x80; });
            if (!ascii || entry.name.name.empty()) continue;  // no ANSI name reaches it
            candidate.name.assign(entry.name.name.begin(), entry.name.name.end());
        }
        // Keeping the smallest candidate seen so far makes the result independent of the order in
        // which ModuleResources lists its entries.
        if (!first || before(candidate, *first)) first = std::move(candidate);
    }
    // Only the program's own module has resources.
    if (first && !FindResource(instance, RT_GROUP_ICON, first->Get())) return std::nullopt;
    return first;
}

}  // namespace port::res
