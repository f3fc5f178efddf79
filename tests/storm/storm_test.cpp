// The message storm: at least a million messages to the clock window, every
// routed message with any parameters, mouse sequences with and without the
// capture, tray notifications, commands, paints and timers of any id, all
// through the real message loops, with the clock's invariants checked after
// every message (see life.cpp). Each life of the program runs in a process
// of its own, forked from here, and the lives share one hive, so each starts
// where the last one saved.
//
// The seed is printed; QUORVANE_STORM_SEED=<seed> replays a storm exactly,
// and QUORVANE_STORM_MESSAGES=<n> sets its length.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>

#include <gtest/gtest.h>

#include "storm/storm.h"

namespace {

uint64_t SplitMix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

uint64_t EnvNumber(const char* name, uint64_t otherwise) {
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::strtoull(text, nullptr, 0) : otherwise;
}

// One life in a child process; false if it broke an invariant or crashed.
bool RunLifeInChild(uint64_t seed, long budget, storm::LifeReport& report) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    std::cout.flush();
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        storm::LifeReport life = storm::RunLife(seed, budget);
        bool written = write(fds[1], &life, sizeof life) == static_cast<ssize_t>(sizeof life);
        close(fds[1]);
        std::exit(written ? 0 : 2);  // exit, not _exit: the leak checker runs at exit
    }
    close(fds[1]);
    ssize_t got = pid > 0 ? read(fds[0], &report, sizeof report) : -1;
    close(fds[0]);
    int status = 0;
    if (pid <= 0 || waitpid(pid, &status, 0) != pid) return false;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        ADD_FAILURE() << "the life ended with " << (WIFEXITED(status) ? "exit code " : "signal ")
                      << (WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status));
        return false;
    }
    return got == static_cast<ssize_t>(sizeof report);
}

TEST(Storm, AMillionMessagesBreakNoInvariant) {
    uint64_t seed = EnvNumber("QUORVANE_STORM_SEED", std::random_device{}() * 0x100000000ull + std::random_device{}());
    long messages = static_cast<long>(EnvNumber("QUORVANE_STORM_MESSAGES", STORM_DEFAULT_MESSAGES));
    std::cout << "storm: seed " << seed << " (replay with QUORVANE_STORM_SEED=" << seed << "), " << messages
              << " messages" << std::endl;

    char pattern[] = "/tmp/quorvane-storm-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string home = pattern;
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    setenv("PORT_RUNTIME_DIR", (home + "/run").c_str(), 1);

    storm::LifeReport total;
    long endings[static_cast<int>(storm::Ending::Count)] = {};
    long lives = 0, unplanned = 0;
    auto started = std::chrono::steady_clock::now();
    while (total.messages < messages) {
        uint64_t lifeSeed = SplitMix(seed + static_cast<uint64_t>(lives));
        storm::LifeReport life;
        bool ok = RunLifeInChild(lifeSeed, messages - total.messages, life);
        ASSERT_TRUE(ok) << "life " << lives << " of the storm with seed " << seed << " (life seed " << lifeSeed
                        << ") broke; the message above says where";
        ++lives;
        total.messages += life.messages;
        total.redrawsChecked += life.redrawsChecked;
        total.movesChecked += life.movesChecked;
        total.popups += life.popups;
        total.toggles += life.toggles;
        total.desktops += life.desktops;
        endings[static_cast<int>(life.ending)]++;
        unplanned += life.planned ? 0 : 1;
        ASSERT_GT(life.messages, 0) << "a life that took no message";
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    std::cout << "storm: " << total.messages << " messages in " << lives << " lives, " << seconds << " s, "
              << static_cast<long>(total.messages / seconds) << " messages per second\n"
              << "storm: checked " << total.redrawsChecked << " redraws and " << total.movesChecked
              << " drag moves; " << total.popups << " popups opened, " << total.toggles
              << " always-on-top commands, " << total.desktops << " desktop changes\n"
              << "storm: ends:";
    for (int i = 0; i < static_cast<int>(storm::Ending::Count); ++i)
        if (endings[i] != 0) std::cout << " " << storm::EndingName(static_cast<storm::Ending>(i)) << " " << endings[i];
    std::cout << " (" << unplanned << " not chosen by the storm)" << std::endl;
    EXPECT_GE(total.messages, messages);
    EXPECT_GT(total.redrawsChecked, 0);
    EXPECT_GT(total.movesChecked, 0);
    EXPECT_GT(total.popups, 0);
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
}

}  // namespace
