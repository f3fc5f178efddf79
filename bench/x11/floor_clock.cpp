// The floor of a desk clock on X: a 50 x 50 window that wakes once a second
// and puts one image, and does nothing else (no drawing, no time reading
// beyond the wait). Whatever Quorvane costs above this is its own. It wakes
// at the start of each second of the wall clock, as a clock does: clients of
// one server that wake together make each other cheaper, so beside clocks
// that wake on the second a floor waking at its own moment would be dearer
// than it is. With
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

constexpr int64_t kSecondUs = 1'000'000;

int64_t WallUs() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<int64_t>(ts.tv_sec) * kSecondUs + ts.tv_nsec / 1000;
}

int64_t NextSecondUs() {
    return (WallUs() / kSecondUs + 1) * kSecondUs;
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

    int64_t due = NextSecondUs();
    int tick = 0;
    while (g_stop == 0) {
        while (XPending(dpy) > 0) {
            XEvent event;
            XNextEvent(dpy, &event);
        }
        int64_t wait = due - WallUs();
        if (wait > 0) {
            pollfd p{ConnectionNumber(dpy), POLLIN, 0};
            timespec timeout{static_cast<time_t>(wait / kSecondUs),
                             static_cast<long>(wait % kSecondUs) * 1000};
            if (ppoll(&p, 1, &timeout, nullptr) != 0) continue;  // an event, or a signal
        }
        // The next second, also after the wall clock has been set.
        due = NextSecondUs();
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
