// The connect of the session bus in a thread of its own, which owns only
// its copy of the address: the process may end while it waits, and no
// exit routine touches what it holds.
#include "shell/sni/bus_open.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <memory>
#include <pthread.h>
#include <unistd.h>

#include "display/wake_sources.h"
#include "shell/sni/bus.h"

namespace port::shell::sni {
namespace {

// Both ends kept for the life of the process, so that a thread coming back
// late never writes to a descriptor that has become another's.
int g_pipe[2] = {-1, -1};
bool g_underWay = false;
void (*g_done)(DBusConnection*) = nullptr;

void* Attempt(void* argument) {
    std::unique_ptr<std::string> address(static_cast<std::string*>(argument));
    const Api& d = Dbus();
    DBusError error;
    d.dbus_error_init(&error);
    DBusConnection* bus = d.dbus_connection_open_private(address->c_str(), &error);
    d.dbus_error_free(&error);
    // A pointer is far under PIPE_BUF: written whole, and the pipe holds at
    // most this one.
    auto value = reinterpret_cast<uintptr_t>(bus);
    while (write(g_pipe[1], &value, sizeof value) < 0 && errno == EINTR) {
    }
    return nullptr;
}

void OnCameBack() {
    uintptr_t value = 0;
    if (read(g_pipe[0], &value, sizeof value) != static_cast<ssize_t>(sizeof value)) return;
    g_underWay = false;
    g_done(reinterpret_cast<DBusConnection*>(value));
}

bool OpenPipe() {
    if (g_pipe[0] >= 0) return true;
    if (pipe2(g_pipe, O_CLOEXEC) != 0) return false;
    if (fcntl(g_pipe[0], F_SETFL, O_NONBLOCK) == 0 && display::AddWakeSource(g_pipe[0], OnCameBack))
        return true;
    close(g_pipe[0]);
    close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
    return false;
}

}  // namespace

bool OpenInThread(const std::string& address, void (*done)(DBusConnection* bus)) {
    if (g_underWay || !OpenPipe()) return false;
    g_done = done;
    auto copy = std::make_unique<std::string>(address);
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return false;
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    // The thread takes no signal: SIGTERM and the rest are for the wait's
    // pipe, written from the main thread's handler.
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    pthread_t thread;
    bool started = pthread_create(&thread, &attributes, Attempt, copy.get()) == 0;
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    pthread_attr_destroy(&attributes);
    if (started) (void)copy.release();  // the thread's now
    g_underWay = started;
    return started;
}

}  // namespace port::shell::sni
