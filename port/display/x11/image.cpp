// Pixels to the server in one PutImage. On the usual true-colour visuals
// (8 bits each of red, green and blue in a 32-bit pixel) the surface's own
// memory is sent as it is; other visuals get a converted copy.
#include <bit>
#include <cstdlib>
#include <cstring>

#include "display/x11/x11.h"

namespace port::display::x11 {
namespace {

int BitsPerPixel(int depth) {
    int count = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(Dpy(), &count);
    int bits = 0;
    for (int i = 0; i < count; ++i)
        if (formats[i].depth == depth) bits = formats[i].bits_per_pixel;
    if (formats != nullptr) XFree(formats);
    return bits;
}

bool SendsAsItIs(const Visual* visual, int depth) {
    static int depthSeen = -1, bits = 0;
    if (depth != depthSeen) depthSeen = depth, bits = BitsPerPixel(depth);
    return bits == 32 && visual->red_mask == 0xFF0000 && visual->green_mask == 0xFF00 && visual->blue_mask == 0xFF;
}

// A channel of 0x00RRGGBB placed under a visual's mask.
unsigned long Channel(uint32_t value8, unsigned long mask) {
    if (mask == 0) return 0;
    int shift = std::countr_zero(mask);
    int width = std::popcount(mask);
    unsigned long value = width >= 8 ? static_cast<unsigned long>(value8) << (width - 8) : value8 >> (8 - width);
    return (value << shift) & mask;
}

}  // namespace

void PutPixels(Drawable drawable, GC gc, Visual* visual, int depth, const uint32_t* pixels, int width, int height,
               int x, int y) {
    Display* dpy = Dpy();
    if (dpy == nullptr || width <= 0 || height <= 0) return;
    bool direct = SendsAsItIs(visual, depth);
    char* data = direct ? reinterpret_cast<char*>(const_cast<uint32_t*>(pixels)) : nullptr;
    XImage* image = XCreateImage(dpy, visual, static_cast<unsigned>(depth), ZPixmap, 0, data,
                                 static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
    if (image == nullptr) return;
    if (direct) {
        // The pixels are in this machine's byte order; Xlib swaps if the server's differs.
        image->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    } else {
        image->data = static_cast<char*>(std::calloc(static_cast<size_t>(image->bytes_per_line), height));
        if (image->data == nullptr) {
            XDestroyImage(image);
            return;
        }
        for (int row = 0; row < height; ++row)
            for (int col = 0; col < width; ++col) {
                uint32_t p = pixels[static_cast<size_t>(row) * width + col];
                XPutPixel(image, col, row,
                          Channel((p >> 16) & 0xFF, visual->red_mask) | Channel((p >> 8) & 0xFF, visual->green_mask) |
                              Channel(p & 0xFF, visual->blue_mask));
            }
    }
    XPutImage(dpy, drawable, gc, image, 0, 0, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (direct) image->data = nullptr;  // the surface's memory is not Xlib's to free
    XDestroyImage(image);
}

}  // namespace port::display::x11
