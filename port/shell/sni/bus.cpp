// libdbus-1 loaded at run time, and the one private connection to the
// session bus, woken on its descriptor in the display's wait.
#include "shell/sni/bus.h"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <string>
#include <sys/stat.h>

#include "display/wake_sources.h"

namespace port::shell::sni {
namespace {

Api g_api{};
bool g_tried = false;
DBusConnection* g_bus = nullptr;
int g_fd = -1;
bool g_dispatching = false;
void (*g_afterDispatch)() = nullptr;

bool LoadLibrary() {
    // Kept open for the life of the process: the connection lives as long.
    void* library = dlopen("libdbus-1.so.3", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return false;
#define PORT_SNI_LOAD(name)                                                  \
    g_api.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name)); \
    if (g_api.name == nullptr) return false;
    PORT_SNI_DBUS_FUNCTIONS(PORT_SNI_LOAD)
#undef PORT_SNI_LOAD
    return true;
}

// A path as a D-Bus address value: bytes outside the safe set escaped as %xx.
std::string AddressValue(const std::string& path) {
    std::string out;
    for (unsigned char c : path) {
        bool safe = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                    c == '-' || c == '_' || c == '/' || c == '.' || c == '\\' || c == '*';
        if (safe) {
            out += static_cast<char>(c);
        } else {
            char escaped[4];
            (void)std::snprintf(escaped, sizeof escaped, "%%%02x", c);  // always fits
            out += escaped;
        }
    }
    return out;
}

// The session bus's address, or "" when there is none to be had without
// launching one.
std::string SessionAddress() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address != nullptr && *address != '\0') return address;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || *runtime != '/') return "";
    std::string path = std::string(runtime) + "/bus";
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode)) return "";
    return "unix:path=" + AddressValue(path);
}

void Lose() {
    display::RemoveWakeSource(g_fd);
    g_fd = -1;
    g_api.dbus_connection_close(g_bus);
    g_api.dbus_connection_unref(g_bus);
    g_bus = nullptr;
}

void OnReadable() {
    if (g_bus == nullptr) return;
    // Reads what the socket holds without waiting; false once it is closed.
    if (!g_api.dbus_connection_read_write(g_bus, 0)) {
        Lose();
        if (g_afterDispatch != nullptr) g_afterDispatch();
        return;
    }
    Dispatch();
}

DBusConnection* Open() {
    std::string address = SessionAddress();
    if (address.empty() || !LoadLibrary()) return nullptr;
    DBusError error;
    g_api.dbus_error_init(&error);
    DBusConnection* bus = g_api.dbus_connection_open_private(address.c_str(), &error);
    if (bus != nullptr && !g_api.dbus_bus_register(bus, &error)) {
        g_api.dbus_connection_close(bus);
        g_api.dbus_connection_unref(bus);
        bus = nullptr;
    }
    g_api.dbus_error_free(&error);
    if (bus == nullptr) return nullptr;
    // The bus going away ends the items, not the program.
    g_api.dbus_connection_set_exit_on_disconnect(bus, FALSE);
    if (!g_api.dbus_connection_get_unix_fd(bus, &g_fd) ||
        !display::AddWakeSource(g_fd, OnReadable)) {
        g_api.dbus_connection_close(bus);
        g_api.dbus_connection_unref(bus);
        g_fd = -1;
        return nullptr;
    }
    return bus;
}

}  // namespace

const Api& Dbus() {
    return g_api;
}

DBusConnection* Bus() {
    if (!g_tried) {
        g_tried = true;
        g_bus = Open();
    }
    return g_bus;
}

dbus_uint32_t Send(DBusMessage* message) {
    if (message == nullptr) return 0;
    dbus_uint32_t serial = 0;
    if (g_bus != nullptr && !g_api.dbus_connection_send(g_bus, message, &serial)) serial = 0;
    g_api.dbus_message_unref(message);
    if (g_bus != nullptr) g_api.dbus_connection_flush(g_bus);
    return serial;
}

void Dispatch() {
    if (g_bus == nullptr || g_dispatching) return;
    g_dispatching = true;
    // The work after a dispatch may wait for replies, and what arrives
    // meanwhile is queued: the loop goes on until the queue is empty.
    for (;;) {
        while (g_api.dbus_connection_dispatch(g_bus) == DBUS_DISPATCH_DATA_REMAINS) {
        }
        bool lost = !g_api.dbus_connection_get_is_connected(g_bus);
        if (lost) Lose();
        if (g_afterDispatch != nullptr) g_afterDispatch();
        if (g_bus == nullptr ||
            g_api.dbus_connection_get_dispatch_status(g_bus) != DBUS_DISPATCH_DATA_REMAINS)
            break;
    }
    g_dispatching = false;
}

void SetAfterDispatch(void (*afterDispatch)()) {
    g_afterDispatch = afterDispatch;
}

}  // namespace port::shell::sni
