// The floor of a desk clock on X: a 50 x 50 window that wakes once a second
// and puts one image, and does nothing else (no drawing, no time reading
// beyond the wait). Whatever Quorvane costs above this is its own. With
// --shm the image goes through MIT-SHM shared memory instead of the
// connection, where the server offers it.
//
//   floor_clock [--shm]
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#ifdef FLOOR_HAVE_SHM
#include <sys/ipc.h>
#include <sys/shm.h>
#include <X11/extensions/XShm.h>
#endif

namespace {

constexpr int kSide = 50;
volatile std::sig_atomic_t g_stop = 0;

void Stop(int) {
    g_stop = 1;
}

int64_t NowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace

int main(int argc, char** argv) {
    bool shm = argc > 1 && std::strcmp(argv[1], "--shm") == 0;
    std::signal(SIGTERM, Stop);
    Display* dpy = XOpenDisplay(nullptr);
    if (dpy == nullptr) return 1;
    int screen = DefaultScreen(dpy);
    Visual* visual = DefaultVisual(dpy, screen);
    int depth = DefaultDepth(dpy, screen);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = BlackPixel(dpy, screen);
    Window window = XCreateWindow(dpy, RootWindow(dpy, screen), 0, 0, kSide, kSide, 0, depth,
                                  InputOutput, visual, CWBackPixel, &attributes);
    XSelectInput(dpy, window, ExposureMask);
    GC gc = XCreateGC(dpy, window, 0, nullptr);
    XMapWindow(dpy, window);

    std::vector<uint32_t> pixels(kSide * kSide, 0x808080);
    XImage* image = nullptr;
#ifdef FLOOR_HAVE_SHM
    XShmSegmentInfo segment{};
    if (shm && XShmQueryExtension(dpy)) {
        image = XShmCreateImage(dpy, visual, static_cast<unsigned>(depth), ZPixmap, nullptr,
                                &segment, kSide, kSide);
        segment.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * kSide,
                               IPC_CREAT | 0600);
        segment.shmaddr = image->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
        segment.readOnly = False;
        XShmAttach(dpy, &segment);
        XSync(dpy, False);
        shmctl(segment.shmid, IPC_RMID, nullptr);  // gone once both sides detach
    }
#endif
    if (image == nullptr) {
        shm = false;
        image = XCreateImage(dpy, visual, static_cast<unsigned>(depth), ZPixmap, 0,
                             reinterpret_cast<char*>(pixels.data()), kSide, kSide, 32, 0);
    }

    int64_t due = NowMs() + 1000;
    int tick = 0;
    while (g_stop == 0) {
        while (XPending(dpy) > 0) {
            XEvent event;
            XNextEvent(dpy, &event);
        }
        int64_t wait = due - NowMs();
        if (wait > 0) {
            pollfd p{ConnectionNumber(dpy), POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(wait)) != 0) continue;  // an event, or a signal
        }
        due += 1000;
        // One pixel changes, so that each put is a new picture.
        uint32_t* data = reinterpret_cast<uint32_t*>(image->data);
        data[tick++ % (kSide * kSide)] ^= 0xFFFFFF;
#ifdef FLOOR_HAVE_SHM
        if (shm) XShmPutImage(dpy, window, gc, image, 0, 0, 0, 0, kSide, kSide, False);
#endif
        if (!shm) XPutImage(dpy, window, gc, image, 0, 0, 0, 0, kSide, kSide);
        XFlush(dpy);
    }
#ifdef FLOOR_HAVE_SHM
    if (shm) {
        XShmDetach(dpy, &segment);
        shmdt(segment.shmaddr);
    }
#endif
    image->data = nullptr;
    XDestroyImage(image);
    XFreeGC(dpy, gc);
    XCloseDisplay(dpy);
    return 0;
}
