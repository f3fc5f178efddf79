// Watching clocks keep time from outside: the pixels of each clock's window
// are read every millisecond or so, each change of the second it shows is
// noted with the wall-clock moment it was first seen, and the changes are
// then judged against the true seconds: how long after the true second each
// came, and which seconds were skipped or held over a whole true second.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace x11test {

// How a window shows its second: Quorvane's dark yellow hand, or the
// classic X clock's dark hands on a light face.
enum class Face { Quorvane, XClock };

// The second that a picture of Quorvane's face (0x00RRGGBB, row by row)
// shows, or -1 when no second hand is seen.
int QuorvaneSecondOf(const std::vector<uint32_t>& pixels, int width, int height);

struct WatchedClock {
    std::string name;
    unsigned long window = 0;
    Face face = Face::Quorvane;
};

struct SecondChange {
    int64_t wallUs;    // CLOCK_REALTIME when first seen
    int64_t beforeUs;  // when the second before was last seen: the change came in between
    int second;        // of the minute, 0..59
};

// Samples every window each `period` until `duration` has passed; the
// changes of each clock, in the order of `clocks`. Empty lists when the
// display cannot be opened.
std::vector<std::vector<SecondChange>> WatchSeconds(
    const std::string& display, const std::vector<WatchedClock>& clocks,
    std::chrono::milliseconds duration,
    std::chrono::microseconds period = std::chrono::microseconds(1000));

struct Timekeeping {
    std::vector<double> delaysMs;  // of each change, after its true second began
    // The same from the last sight of the second before: what the watcher's
    // own lateness cannot have made longer.
    std::vector<double> leastDelaysMs;
    int seconds = 0;  // true seconds judged
    int skipped = 0;  // seconds never shown
    int doubled = 0;  // true seconds at whose end the face still showed the second before
    double MedianMs() const;
    double PercentileMs(double p) const;
    double WorstMs() const;
    double WorstLeastMs() const;
};

// Judges the changes seen between two wall-clock moments (µs): each true
// second that begins in there is expected to be shown before the next one
// begins. The zone's offset from UTC is taken to be whole minutes.
Timekeeping Judge(const std::vector<SecondChange>& changes, int64_t fromUs, int64_t toUs);

int64_t WallNowUs();

}  // namespace x11test
