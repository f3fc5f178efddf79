// The self-pipe for session-end signals.
#include "display/session_signals.h"

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include "display/wake_sources.h"
#include "user/queue.h"

namespace port::display {
namespace {

int g_pipe[2] = {-1, -1};

void OnSignal(int) {
    char byte = 1;
    ssize_t ignored = ::write(g_pipe[1], &byte, 1);
    (void)ignored;
}

}  // namespace

void InstallSessionSignals() {
    if (g_pipe[0] >= 0) return;
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    // Unwatched, a signal would be swallowed: it keeps its default then.
    if (!AddWakeSource(g_pipe[0], TakeSessionSignals)) return;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);  // Ctrl+C in the terminal that started it
}

void TakeSessionSignals() {
    if (g_pipe[0] < 0) return;
    char buffer[64];
    bool got = false;
    while (::read(g_pipe[0], buffer, sizeof buffer) > 0) got = true;
    if (got) user::QueueSessionEnd();
}

}  // namespace port::display
