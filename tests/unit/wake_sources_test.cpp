// The wait's wake sources: a readable descriptor calls its handler, and a
// removed one is no longer watched, not even within the wait that removed it.
#include <chrono>

#include <fcntl.h>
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
    g_calls = 0;
    ASSERT_TRUE(AddWakeSource(source.fds[0], CountCall));
    source.Write();
    PollWithWakeSources(1000);
    EXPECT_EQ(g_calls, 1);

    RemoveWakeSource(source.fds[0]);
    auto start = std::chrono::steady_clock::now();
    PollWithWakeSources(30);
    EXPECT_EQ(g_calls, 1);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
}

// Two sources readable in one wait: the first handler removes the other, or
// puts a new source in its place under the same descriptor number; neither
// the removed handler nor the new one is called for what the old one had.
int g_first = -1;
int g_other = -1;
int g_otherCalls = 0;
void TakeFirst() {
    char byte = 0;
    EXPECT_EQ(read(g_first, &byte, 1), 1);
    ++g_calls;
}
void RemoveOther() {
    TakeFirst();
    port::display::RemoveWakeSource(g_other);
}
void ReplaceOther() {
    TakeFirst();
    port::display::RemoveWakeSource(g_other);
    port::display::AddWakeSource(g_other, +[] { ++g_otherCalls; });
}
TEST(WakeSources, AHandlerThatRemovesAnotherSourceStopsItsCallInTheSameWait) {
    using namespace port::display;
    for (WakeHandler first : {RemoveOther, ReplaceOther}) {
        Pipe a;
        Pipe b;
        g_calls = 0;
        g_otherCalls = 0;
        g_first = a.fds[0];
        g_other = b.fds[0];
        ASSERT_TRUE(AddWakeSource(a.fds[0], first));
        ASSERT_TRUE(AddWakeSource(b.fds[0], +[] { ++g_otherCalls; }));
        a.Write();  // readable first, so its handler runs first
        b.Write();
        PollWithWakeSources(1000);
        EXPECT_EQ(g_calls, 1);
        EXPECT_EQ(g_otherCalls, 0);
        // What b holds is still there: a source put in its place gets it next.
        PollWithWakeSources(first == ReplaceOther ? 1000 : 0);
        EXPECT_EQ(g_otherCalls, first == ReplaceOther ? 1 : 0);
        RemoveWakeSource(a.fds[0]);
        RemoveWakeSource(b.fds[0]);
    }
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

// epoll takes no regular file; poll says one is always readable. Such a
// source is polled beside the set, and both kinds wake the same wait.
TEST(WakeSources, ADescriptorTheSetRefusesIsPolledBesideIt) {
    using namespace port::display;
    int file = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(file, 0);
    Pipe source;
    g_calls = 0;
    ASSERT_TRUE(AddWakeSource(file, CountCall));
    ASSERT_TRUE(AddWakeSource(source.fds[0], CountCall));
    source.Write();
    PollWithWakeSources(1000);
    EXPECT_EQ(g_calls, 2);
    RemoveWakeSource(file);
    RemoveWakeSource(source.fds[0]);
    close(file);
}

// A wake at a moment of the wall clock ends a longer wait at that moment,
// and only that wait: the next one is as long as asked.
TEST(WakeSources, AWallClockWakeEndsTheNextWaitAtItsMoment) {
    using namespace port::display;
    using std::chrono::steady_clock;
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
        PollWithWakeSources(10'000);
        EXPECT_GE(wallUs(), moment);
        EXPECT_LT(steady_clock::now() - start, std::chrono::seconds(5));
        start = steady_clock::now();
        PollWithWakeSources(30);
        EXPECT_GE(steady_clock::now() - start, std::chrono::milliseconds(30));
    }
}

}  // namespace
