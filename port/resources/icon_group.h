// Icons: the directory of an icon group (RT_GROUP_ICON), the choice of one
// of its images for a size, and the decoding of that image (RT_ICON) into a
// colour surface and a transparency mask, for the layer's LoadImageA.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "gdi/surface.h"
#include "resources/res_file.h"

namespace port::res {

// One image of a group, as its directory describes it.
struct IconDirEntry {
    int width = 0;  // pixels; the stored 0 means 256
    int height = 0;
    int colourCount = 0;  // as stored: 0 for 256 colours or more
    uint16_t planes = 0;
    uint16_t bitCount = 0;
    uint32_t bytes = 0;  // size of the image's RT_ICON data
    uint16_t id = 0;     // the image's RT_ICON id

    // Bits per pixel, worked out from the colour count where the directory
    // leaves the field 0.
    int Depth() const;
};

// Nothing unless the directory is an icon group (reserved 0, type 1) whose
// entries all lie inside the input.
std::optional<std::vector<IconDirEntry>> ParseIconGroup(Bytes bytes);

// The entry closest to cx x cy; among equally close ones the deepest that
// does not exceed `depth` bits per pixel, or else the shallowest. Nothing
// for an empty group.
std::optional<IconDirEntry> PickIconEntry(const std::vector<IconDirEntry>& entries, int cx, int cy,
                                          int depth);

// A decoded icon image. Drawn as an icon is: the screen pixel is kept where
// `mask` is white and then XORed with `colour`, so a transparent pixel
// shows the screen when its colour is black.
struct IconImage {
    int width = 0;
    int height = 0;
    gdi::Surface colour;  // 0x00RRGGBB, top row first
    gdi::Surface mask;    // monochrome: white where transparent

    bool Transparent(int x, int y) const { return mask.At(x, y) != 0; }
};

// An RT_ICON image: a DIB whose height counts both halves, the colour bitmap
// and, after it, the 1-bit mask of the same size. Nothing when either part
// runs past the input or the DIB is not one that ParseDibHeader accepts.
std::optional<IconImage> DecodeIconImage(Bytes bytes);

// `image` stretched (nearest pixel) to cx x cy, both 1 .. kMaxIconSide;
// unchanged for other sizes.
IconImage ScaleIconImage(const IconImage& image, int cx, int cy);

// The image of the program's icon group `groupName` that suits cx x cy
// (0 meaning the image's own size) on a true-colour display, decoded and
// stretched to that size when it differs. Nothing when the group or its
// image is missing or malformed, or the size is negative or above kMaxIconSide.
std::optional<IconImage> LoadIconImage(HINSTANCE instance, LPCSTR groupName, int cx, int cy);

// Every size of the icon group `groupName`, smallest first, each the image
// that LoadIconImage takes for its own size. Empty when the group or all its
// images are missing or malformed.
std::vector<IconImage> LoadIconGroupImages(HINSTANCE instance, LPCSTR groupName);

// The name of the module's first icon group, in the order a resource
// directory keeps them (named groups by name, then ids from the lowest): the
// one a shell shows as the program's own icon. Ids come as MAKEINTRESOURCEA
// text in `name`'s place; nothing when the module has no icon group.
struct GroupName {
    WORD id = 0;       // the group's id, or 0 when it has a name
    std::string name;  // its name (ASCII)
    LPCSTR Get() const { return id != 0 ? MAKEINTRESOURCEA(id) : name.c_str(); }
};
std::optional<GroupName> FirstIconGroup(HINSTANCE instance);

constexpr int kDisplayDepth = 32;
constexpr int kMaxIconSide = 1024;

}  // namespace port::res
