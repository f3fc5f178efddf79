// Pixels to the server in one PutImage. On the usual true-colour visuals
// (8 bits each of red, green and blue in a 32-bit pixel) the surface's own
// memory is sent as it is, or copied into MIT-SHM shared memory when the
// server is on this machine; other visuals get a converted copy. A window's
// image is kept from one present to the next, so a tick makes none.
#include <bit>
#include <cstring>

#include "display/x11/x11.h"

#ifdef PORT_HAVE_XSHM
#include <sys/ipc.h>
#include <sys/shm.h>
#include <X11/extensions/XShm.h>
#endif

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

#ifdef PORT_HAVE_XSHM
// Whether the server took the segment: a server elsewhere cannot reach this
// machine's memory and answers the attach with an error, caught here.
bool g_attachFailed = false;
int NoteAttachError(Display*, XErrorEvent*) {
    g_attachFailed = true;
    return 0;
}
#endif

}  // namespace

#ifdef PORT_HAVE_XSHM
struct PixelImage::Segment {
    XShmSegmentInfo info{};
};

void PixelImage::Detach::operator()(Segment* segment) const {
    if (Display* dpy = Dpy()) XShmDetach(dpy, &segment->info);
    shmdt(segment->info.shmaddr);
    delete segment;
}

bool PixelImage::MakeShared(Display* dpy, Visual* visual, int depth, int width, int height) {
    static const bool offered = XShmQueryExtension(dpy) == True;
    if (!offered) return false;
    auto segment = std::make_unique<Segment>();  // detached only once attached
    XImage* image = XShmCreateImage(dpy, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &segment->info,
                                    static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (image == nullptr) return false;
    image_.reset(image);
    size_t bytes = static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(height);
    // Private to this user; marked for removal at once, so it goes with the
    // last detach even if the program does not end cleanly.
    segment->info.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (segment->info.shmid < 0) {
        image_.reset();
        return false;
    }
    void* memory = shmat(segment->info.shmid, nullptr, 0);
    shmctl(segment->info.shmid, IPC_RMID, nullptr);
    if (memory == reinterpret_cast<void*>(-1)) {
        image_.reset();
        return false;
    }
    segment->info.shmaddr = static_cast<char*>(memory);
    segment->info.readOnly = True;
    g_attachFailed = false;
    XErrorHandler previous = XSetErrorHandler(NoteAttachError);
    Status attached = XShmAttach(dpy, &segment->info);
    XSync(dpy, False);
    XSetErrorHandler(previous);
    if (!attached || g_attachFailed) {
        image_.reset();
        shmdt(segment->info.shmaddr);
        return false;
    }
    image->data = segment->info.shmaddr;
    segment_.reset(segment.release());
    return true;
}
#else
struct PixelImage::Segment {};
void PixelImage::Detach::operator()(Segment* segment) const { delete segment; }
bool PixelImage::MakeShared(Display*, Visual*, int, int, int) { return false; }
#endif

void PixelImage::Destroy::operator()(XImage* image) const {
    image->data = nullptr;  // the caller's pixels, shared memory or converted_: not Xlib's to free
    XDestroyImage(image);
}

bool PixelImage::Fits(const Visual* visual, int depth, int width, int height) const {
    return image_ != nullptr && visual == visual_ && depth == image_->depth && width == image_->width &&
           height == image_->height;
}

void PixelImage::Make(Display* dpy, Visual* visual, int depth, int width, int height) {
    image_.reset();
    segment_.reset();
    converted_.clear();
    visual_ = visual;
    direct_ = SendsAsItIs(visual, depth);
    if (direct_ && mayShare_ && MakeShared(dpy, visual, depth, width, height)) return;
    XImage* image = XCreateImage(dpy, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                                 static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
    if (image == nullptr) return;
    image_.reset(image);
    if (direct_) {
        // The pixels are in this machine's byte order; Xlib swaps if the server's differs.
        image->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    } else {
        converted_.assign(static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(height), 0);
        image->data = converted_.data();
    }
}

void PixelImage::Put(Drawable drawable, GC gc, Visual* visual, int depth, const uint32_t* pixels, int width,
                     int height, int x, int y) {
    Display* dpy = Dpy();
    if (dpy == nullptr || width <= 0 || height <= 0) return;
    if (!Fits(visual, depth, width, height)) Make(dpy, visual, depth, width, height);
    XImage* image = image_.get();
    if (image == nullptr) return;
    auto w = static_cast<unsigned>(width), h = static_cast<unsigned>(height);
#ifdef PORT_HAVE_XSHM
    if (segment_ != nullptr) {
        // The server reads the segment when it comes to the request. Were it
        // still behind with the last one, that one would show these newer
        // pixels a moment early, and this request the same again.
        size_t rowBytes = static_cast<size_t>(width) * 4;
        if (static_cast<size_t>(image->bytes_per_line) == rowBytes)
            std::memcpy(image->data, pixels, rowBytes * static_cast<size_t>(height));
        else
            for (int row = 0; row < height; ++row)
                std::memcpy(image->data + static_cast<size_t>(row) * image->bytes_per_line,
                            pixels + static_cast<size_t>(row) * width, rowBytes);
        XShmPutImage(dpy, drawable, gc, image, 0, 0, x, y, w, h, False);
        return;
    }
#endif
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
    XPutImage(dpy, drawable, gc, image, 0, 0, x, y, w, h);
}

void PutPixels(Drawable drawable, GC gc, Visual* visual, int depth, const uint32_t* pixels, int width, int height,
               int x, int y) {
    PixelImage once;
    once.Put(drawable, gc, visual, depth, pixels, width, height, x, y);
}

}  // namespace port::display::x11
