// Reading the second off a clock's pixels, and judging the changes against
// the wall clock.
#include "second_watch.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <ctime>
#include <pthread.h>
#include <sched.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "clockface/dial.h"

namespace x11test {
namespace {

constexpr int64_t kUsPerSecond = 1'000'000;
constexpr double kPi = 3.14159265358979323846;
constexpr uint32_t kSecondHand = 0xC8C800;  // Quorvane's second hand

struct Frame {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const {
        return pixels[static_cast<size_t>(y) * width + x] & 0xFFFFFF;
    }
};

// The window's pixels now; false when they cannot be read (the window gone
// or unmapped). The size is asked once per window.
bool Read(Display* dpy, unsigned long window, Frame& frame) {
    if (frame.width == 0) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(dpy, window, &attributes)) return false;
        frame.width = attributes.width;
        frame.height = attributes.height;
    }
    XImage* image = XGetImage(dpy, window, 0, 0, static_cast<unsigned>(frame.width),
                              static_cast<unsigned>(frame.height), AllPlanes, ZPixmap);
    if (image == nullptr) return false;
    frame.pixels.resize(static_cast<size_t>(frame.width) * frame.height);
    for (int y = 0; y < frame.height; ++y) {
        uint32_t* row = frame.pixels.data() + static_cast<size_t>(y) * frame.width;
        if (image->bits_per_pixel == 32) {
            std::memcpy(row, image->data + static_cast<ptrdiff_t>(y) * image->bytes_per_line,
                        static_cast<size_t>(frame.width) * 4);
        } else {
            for (int x = 0; x < frame.width; ++x)
                row[x] = static_cast<uint32_t>(XGetPixel(image, x, y));
        }
    }
    XDestroyImage(image);
    return true;
}

int QuorvaneSecond(const Frame& f) {
    return QuorvaneSecondOf(f.pixels, f.width, f.height);
}

int Luminance(uint32_t rgb) {
    return static_cast<int>(((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF));
}

// The classic clock's hands are all dark: the second hand is where the face
// went darker since the frame before, along a ray far from the centre.
int XClockSecond(const Frame& before, const Frame& now) {
    if (before.width != now.width || before.height != now.height) return -1;
    double cx = now.width / 2.0, cy = now.height / 2.0, radius = std::min(cx, cy);
    int best = -1;
    double bestScore = 0;
    for (int s = 0; s < 60; ++s) {
        double angle = s * 6 * kPi / 180, score = 0;
        for (double r = 0.45 * radius; r <= 0.9 * radius; r += 0.5) {
            int x = static_cast<int>(cx + r * std::sin(angle)),
                y = static_cast<int>(cy - r * std::cos(angle));
            if (x < 0 || y < 0 || x >= now.width || y >= now.height) continue;
            score += std::max(0, Luminance(before.At(x, y)) - Luminance(now.At(x, y)));
        }
        if (score > bestScore) bestScore = score, best = s;
    }
    return bestScore >= 200 ? best : -1;
}

void SleepUntil(const timespec& when) {
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &when, nullptr) != 0) {
    }
}

int IgnoreErrors(Display*, XErrorEvent*) {
    return 0;
}

int64_t FloorDiv(int64_t a, int64_t b) {
    return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0);
}

}  // namespace

// Quorvane draws the second hand last, in a colour of its own, from (25, 25)
// towards the end point that the dial geometry gives. Every pixel of a drawn
// line lies within half a pixel of the true segment: the second whose
// segment has the most of that colour near it, and the fewest away from
// it, is the one shown.
int QuorvaneSecondOf(const std::vector<uint32_t>& pixels, int width, int height) {
    static const std::array<POINT, 60> ends = [] {
        InitSinTable();
        std::array<POINT, 60> points{};
        for (int s = 0; s < 60; ++s) {
            POINT hands[3];
            CalcHandPoints(0, 0, s, hands);
            points[static_cast<size_t>(s)] = hands[2];
        }
        return points;
    }();
    if (width < 50 || height < 50 || pixels.size() < static_cast<size_t>(width) * height) return -1;
    std::vector<POINT> hand;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x)
            if ((pixels[static_cast<size_t>(y) * width + x] & 0xFFFFFF) == kSecondHand &&
                std::hypot(x - 25, y - 25) >= 3)
                hand.push_back(POINT{x, y});
    int best = -1, bestScore = 0;
    for (int s = 0; s < 60; ++s) {
        double ex = ends[static_cast<size_t>(s)].x - 25, ey = ends[static_cast<size_t>(s)].y - 25;
        double length2 = ex * ex + ey * ey;
        int score = 0;
        for (POINT p : hand) {
            double px = p.x - 25, py = p.y - 25;
            double t = std::clamp((px * ex + py * ey) / length2, 0.0, 1.0);
            score += std::hypot(px - t * ex, py - t * ey) <= 0.75 ? 1 : -1;
        }
        if (score > bestScore) bestScore = score, best = s;
    }
    return bestScore >= 8 ? best : -1;
}

int64_t WallNowUs() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return ts.tv_sec * kUsPerSecond + ts.tv_nsec / 1000;
}

std::vector<std::vector<SecondChange>> WatchSeconds(const std::string& display,
                                                    const std::vector<WatchedClock>& clocks,
                                                    std::chrono::milliseconds duration,
                                                    std::chrono::microseconds period) {
    std::vector<std::vector<SecondChange>> changes(clocks.size());
    Display* dpy = XOpenDisplay(display.c_str());
    if (dpy == nullptr) return changes;
    XSetErrorHandler(IgnoreErrors);  // a window that goes away is read no more
    // On a busy machine the watcher's own lateness would count against the
    // clocks: it asks for a real-time priority where it may (it sleeps most
    // of each millisecond), and goes back to its own at the end.
    int policy = SCHED_OTHER;
    sched_param own{};
    pthread_getschedparam(pthread_self(), &policy, &own);
    sched_param urgent{};
    urgent.sched_priority = 1;
    bool raised = pthread_setschedparam(pthread_self(), SCHED_FIFO, &urgent) == 0;
    std::vector<Frame> last(clocks.size()), frames(clocks.size());
    std::vector<int64_t> lastSeen(clocks.size(), 0);
    std::vector<int> shown(clocks.size(), -1);
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    int64_t end =
        WallNowUs() + std::chrono::duration_cast<std::chrono::microseconds>(duration).count();
    for (int64_t now = WallNowUs(); now < end; now = WallNowUs()) {
        for (size_t i = 0; i < clocks.size(); ++i) {
            Frame& frame = frames[i];
            if (!Read(dpy, clocks[i].window, frame)) continue;
            int64_t seen = WallNowUs();  // the pixels were there by now
            int64_t before = lastSeen[i];
            lastSeen[i] = seen;
            if (frame.pixels == last[i].pixels) continue;
            int second = clocks[i].face == Face::Quorvane ? QuorvaneSecond(frame)
                                                          : XClockSecond(last[i], frame);
            last[i] = frame;
            if (second < 0 || second == shown[i]) continue;
            shown[i] = second;
            changes[i].push_back(SecondChange{seen, before, second});
        }
        next.tv_nsec += static_cast<long>(period.count() * 1000);
        while (next.tv_nsec >= 1'000'000'000) next.tv_nsec -= 1'000'000'000, ++next.tv_sec;
        SleepUntil(next);
    }
    if (raised) pthread_setschedparam(pthread_self(), policy, &own);
    XCloseDisplay(dpy);
    return changes;
}

Timekeeping Judge(const std::vector<SecondChange>& changes, int64_t fromUs, int64_t toUs) {
    Timekeeping result;
    // The true second each change shows: the latest one, at or before the
    // moment it was seen, that has the second of the minute shown.
    std::vector<int64_t> shownSecond;
    for (const SecondChange& c : changes) {
        int64_t at = FloorDiv(c.wallUs, kUsPerSecond);
        int64_t back = ((at - c.second) % 60 + 60) % 60;
        shownSecond.push_back(at - back);
    }
    for (size_t i = 0; i < changes.size(); ++i) {
        if (changes[i].wallUs < fromUs || changes[i].wallUs >= toUs) continue;
        int64_t began = shownSecond[i] * kUsPerSecond;
        result.delaysMs.push_back(static_cast<double>(changes[i].wallUs - began) / 1000);
        result.leastDelaysMs.push_back(
            static_cast<double>(std::max(changes[i].beforeUs, began) - began) / 1000);
    }
    // What the face showed as each true second ended.
    auto shownAtEndOf = [&](int64_t second) -> int64_t {
        int64_t shown = INT64_MIN;
        for (size_t i = 0; i < changes.size() && changes[i].wallUs < (second + 1) * kUsPerSecond;
             ++i)
            shown = shownSecond[i];
        return shown;
    };
    int64_t first = FloorDiv(fromUs + kUsPerSecond - 1, kUsPerSecond),
            last = FloorDiv(toUs, kUsPerSecond) - 1;
    int64_t before = shownAtEndOf(first - 1);
    for (int64_t s = first; s <= last; ++s) {
        int64_t shown = shownAtEndOf(s);
        if (shown == INT64_MIN || before == INT64_MIN) {
            before = shown;
            continue;
        }
        ++result.seconds;
        if (shown <= before) ++result.doubled;
        if (shown > before + 1) result.skipped += static_cast<int>(shown - before - 1);
        before = shown;
    }
    return result;
}

double Timekeeping::MedianMs() const {
    return PercentileMs(50);
}

// The value below which `p` percent of the delays lie (nearest rank).
double Timekeeping::PercentileMs(double p) const {
    if (delaysMs.empty()) return 0;
    std::vector<double> sorted = delaysMs;
    std::sort(sorted.begin(), sorted.end());
    auto rank = static_cast<size_t>(std::ceil(p / 100 * static_cast<double>(sorted.size())));
    return sorted[std::clamp<size_t>(rank, 1, sorted.size()) - 1];
}

double Timekeeping::WorstMs() const {
    return delaysMs.empty() ? 0 : *std::max_element(delaysMs.begin(), delaysMs.end());
}

double Timekeeping::WorstLeastMs() const {
    return leastDelaysMs.empty() ? 0
                                 : *std::max_element(leastDelaysMs.begin(), leastDelaysMs.end());
}

}  // namespace x11test
