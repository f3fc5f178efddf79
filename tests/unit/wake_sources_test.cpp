// The wait's wake sources: a readable descriptor calls its handler, a removed
// one is no longer watched, and the caller's own descriptors are reported.
#include <chrono>

#include <gtest/gtest.h>
#include <unistd.h>

#include "display/wake_sources.h"
#include "kernel/wall_watch.h"

namespace {

int g_calls = 0;
void CountCall() {
    ++g_calls;
}

struct Pipe {
    int fds[2]{-1, -1};
    Pipe() { EXPECT_EQ(pipe(fds), 0); }
    ~Pipe() {
        close(fds[0]);
        close(fds[1]);
    }
    void Write() { ASSERT_EQ(write(fds[1], "x", 1), 1); }
};

TEST(WakeSources, ReadableSourceCallsItsHandlerUntilRemoved) {
    using namespace port::display;
    Pipe source;
    Pipe own;
    g_calls = 0;
    ASSERT_TRUE(AddWakeSource(source.fds[0], CountCall));
    source.Write();
    pollfd mine{own.fds[0], POLLIN, 0};
    PollWithWakeSources(&mine, 1, 1000);
    EXPECT_EQ(g_calls, 1);
    EXPECT_EQ(mine.revents, 0);

    own.Write();
    RemoveWakeSource(source.fds[0]);
    PollWithWakeSources(&mine, 1, 1000);
    EXPECT_EQ(g_calls, 1);
    EXPECT_NE(mine.revents & POLLIN, 0);
}

TEST(WakeSources, TableIsBoundedAndRefusesBadEntries) {
    using namespace port::display;
    EXPECT_FALSE(AddWakeSource(-1, CountCall));
    Pipe pipes[9];
    size_t added = 0;
    for (Pipe& p : pipes) added += AddWakeSource(p.fds[0], CountCall) ? 1 : 0;
    EXPECT_EQ(added, 8u);
    for (Pipe& p : pipes) RemoveWakeSource(p.fds[0]);
    EXPECT_TRUE(AddWakeSource(pipes[8].fds[0], CountCall));
    RemoveWakeSource(pipes[8].fds[0]);
}

// A wake at a moment of the wall clock ends a longer wait at that moment,
// and only that wait: the next one is as long as asked.
TEST(WakeSources, AWallClockWakeEndsTheNextWaitAtItsMoment) {
    using namespace port::display;
    using std::chrono::steady_clock;
    Pipe own;
    pollfd mine{own.fds[0], POLLIN, 0};
    auto wallUs = [] {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    };
    for (int64_t ahead : {50'000, 0, -1'000'000}) {
        SCOPED_TRACE(ahead);
        int64_t moment = wallUs() + ahead;
        port::clock::WakeAtWall(moment);
        auto start = steady_clock::now();
        PollWithWakeSources(&mine, 1, 10'000);
        EXPECT_GE(wallUs(), moment);
        EXPECT_LT(steady_clock::now() - start, std::chrono::seconds(5));
        start = steady_clock::now();
        PollWithWakeSources(&mine, 1, 30);
        EXPECT_GE(steady_clock::now() - start, std::chrono::milliseconds(30));
    }
}

}  // namespace
