// Makes the icons that the Linux package installs into the hicolor theme:
// the program's tray icon group (IDI_TRAY) as the layer loads it for each
// size -- the image the platform would pick, stretched where the group has
// no image of that size -- written as PNG with the mask as transparency.
//
//   make_package_icons OUTDIR    writes OUTDIR/SIZExSIZE/apps/quorvane.png
#include <cstdio>
#include <filesystem>
#include <string>

#include <windows.h>

#include "bmp_writer.h"
#include "common/resource.h"
#include "png_writer.h"
#include "port/testing.h"
#include "resources/icon_group.h"

namespace {

constexpr int kSizes[] = {16, 32, 48};

bool WriteIcon(const std::filesystem::path& folder, int size) {
    auto image =
        port::res::LoadIconImage(port::testing::Instance(), MAKEINTRESOURCEA(IDI_TRAY), size, size);
    if (!image) {
        std::fprintf(stderr, "make_package_icons: no %dx%d image of the tray icon\n", size, size);
        return false;
    }
    std::vector<uint8_t> rgba;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // A masked pixel shows what is behind it; icons here have no
            // inverting pixels, so it is simply clear.
            uint32_t p = image->Transparent(x, y) ? 0 : 0xFF000000u | image->colour.At(x, y);
            rgba.insert(rgba.end(), {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8),
                                     static_cast<uint8_t>(p), static_cast<uint8_t>(p >> 24)});
        }
    std::filesystem::path dir =
        folder / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    std::string path = (dir / "quorvane.png").string();
    if (error || !tools::WriteFileBytes(path, tools::MakePngFile(rgba, size, size))) {
        std::fprintf(stderr, "make_package_icons: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_package_icons OUTDIR\n");
        return 2;
    }
    for (int size : kSizes)
        if (!WriteIcon(argv[1], size)) return 1;
    return 0;
}
