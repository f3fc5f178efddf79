// Pixels to the server in one PutImage. On the usual true-colour visuals
// (8 bits each of red, green and blue in a 32-bit pixel) the surface's own
// memory is sent as it is; other visuals get a converted copy. A window's
// image is kept from one present to the next, so a tick makes none.
#include <bit>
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

void PixelImage::Destroy::operator()(XImage* image) const {
    image->data = nullptr;  // the caller's pixels, or converted_: not Xlib's to free
    XDestroyImage(image);
}

bool PixelImage::Fits(const Visual* visual, int depth, int width, int height) const {
    return image_ != nullptr && visual == visual_ && depth == image_->depth && width == image_->width &&
           height == image_->height;
}

void PixelImage::Put(Drawable drawable, GC gc, Visual* visual, int depth, const uint32_t* pixels, int width,
                     int height, int x, int y) {
    Display* dpy = Dpy();
    if (dpy == nullptr || width <= 0 || height <= 0) return;
    if (!Fits(visual, depth, width, height)) {
        image_.reset();
        converted_.clear();
        direct_ = SendsAsItIs(visual, depth);
        XImage* image = XCreateImage(dpy, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                                     static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
        if (image == nullptr) return;
        image_.reset(image);
        visual_ = visual;
        if (direct_) {
            // The pixels are in this machine's byte order; Xlib swaps if the server's differs.
            image->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
        } else {
            converted_.assign(static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(height), 0);
            image->data = converted_.data();
        }
    }
    XImage* image = image_.get();
    if (direct_) {
        // Pointed at the pixels anew each time: the surface may have moved them.
        image->data = reinterpret_cast<char*>(const_cast<uint32_t*>(pixels));
    } else {
        for (int row = 0; row < height; ++row)
            for (int col = 0; col < width; ++col) {
                uint32_t p = pixels[static_cast<size_t>(row) * width + col];
                XPutPixel(image, col, row,
                          Channel((p >> 16) & 0xFF, visual->red_mask) | Channel((p >> 8) & 0xFF, visual->green_mask) |
                              Channel(p & 0xFF, visual->blue_mask));
            }
    }
    XPutImage(dpy, drawable, gc, image, 0, 0, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
}

void PutPixels(Drawable drawable, GC gc, Visual* visual, int depth, const uint32_t* pixels, int width, int height,
               int x, int y) {
    PixelImage once;
    once.Put(drawable, gc, visual, depth, pixels, width, height, x, y);
}

}  // namespace port::display::x11
