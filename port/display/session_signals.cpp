// The self-pipe for session-end signals.
#include "display/session_signals.h"

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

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
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);  // Ctrl+C in the terminal that started it
}

int SessionSignalFd() { return g_pipe[0]; }

bool TakeSessionSignal() {
    if (g_pipe[0] < 0) return false;
    char buffer[64];
    bool got = false;
    while (::read(g_pipe[0], buffer, sizeof buffer) > 0) got = true;
    return got;
}

}  // namespace port::display
