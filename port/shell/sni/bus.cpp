// libdbus-1 loaded at run time, and the one private connection to the
// session bus: opened (in a thread, bus_open.h), welcomed and read without
// ever blocking, woken on its descriptor in the display's wait and on an
// alarm for its deadlines.
#include "shell/sni/bus.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <string>
#include <string_view>
#include <sys/stat.h>

#include "display/wake_sources.h"
#include "kernel/alarm.h"
#include "shell/sni/bus_open.h"
#include "kernel/clock.h"

namespace port::shell::sni {
namespace {

// One wait hands out at most this many messages, so that the tick and the
// session's signals get their turn however many callers queue up.
constexpr int kMessagesPerWait = 32;
// A bus that has not welcomed us by then is given up and sought again.
constexpr uint64_t kWelcomeMs = 10'000;
// A connect that has not come back by then is taken as failed; its thread
// is left to it, and its connection taken if it comes while none is had.
constexpr uint64_t kOpenMs = 10'000;
constexpr uint64_t kFirstRetryMs = 250, kLastRetryMs = 8'000;
// Where no bus is named at all, it is looked for again more rarely.
constexpr uint64_t kUnnamedRetryMs = 30'000;
// What the connection may hold of incoming messages before it stops
// reading: a queue of small calls costs several times its bytes in memory,
// and whoever floods us then waits in the bus instead.
constexpr long kMaxQueuedBytes = 256 << 10;
// What may wait to be written before no more calls are taken: answers pile
// up when the bus reads them more slowly than callers ask.
constexpr long kMaxUnsentBytes = 1 << 20;
// While output is left over, the socket is tried again this often.
constexpr uint64_t kWriteRetryMs = 5;
constexpr int kWriteTurns = 256;
constexpr uint64_t kNever = UINT64_MAX;

// Opening: the connect is under way; Connecting: the welcome is asked for.
enum class State { Idle, Opening, Connecting, Ready, Waiting };

Api g_api{};
int g_loaded = 0;  // 1 loaded, -1 cannot be
BusHandlers g_handlers{};
State g_state = State::Idle;
DBusConnection* g_bus = nullptr;
int g_fd = -1;
int g_alarm = -1;
dbus_uint32_t g_hello = 0;
bool g_welcomed = false;  // Hello answered in the current dispatch
bool g_dispatching = false;
bool g_reading = false;  // the descriptor is among the wait's sources
uint64_t g_openBy = kNever, g_welcomeBy = kNever, g_retryAt = kNever, g_wakeAt = kNever;
uint64_t g_retryMs = kFirstRetryMs;

bool LoadLibrary() {
    if (g_loaded != 0) return g_loaded > 0;
    g_loaded = -1;
    // Kept open for the life of the process: the connection lives as long.
    void* library = dlopen("libdbus-1.so.3", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return false;
#define PORT_SNI_LOAD(name)                                                  \
    g_api.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name)); \
    if (g_api.name == nullptr) return false;
    PORT_SNI_DBUS_FUNCTIONS(PORT_SNI_LOAD)
#undef PORT_SNI_LOAD
    // Before any other call: the connect runs in a thread of its own.
    if (!g_api.dbus_threads_init_default()) return false;
    g_loaded = 1;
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

void Rearm() {
    uint64_t next = std::min({g_openBy, g_welcomeBy, g_retryAt, g_wakeAt});
    if (next == kNever) {
        clock::Silence(g_alarm);
        return;
    }
    uint64_t now = NowMs();
    clock::RingIn(g_alarm, next > now ? next - now : 0);
}

void Close() {
    display::RemoveWakeSource(g_fd);
    g_reading = false;
    g_fd = -1;
    g_api.dbus_connection_close(g_bus);
    g_api.dbus_connection_unref(g_bus);
    g_bus = nullptr;
}

// Tries again later, a little later each time, until a bus welcomes us.
void Retry(bool named = true) {
    g_state = State::Waiting;
    g_openBy = g_welcomeBy = kNever;
    uint64_t longest = named ? kLastRetryMs : kUnnamedRetryMs;
    g_retryMs = std::min(g_retryMs, longest);
    g_retryAt = NowMs() + g_retryMs;
    g_retryMs = std::min(g_retryMs * 2, longest);
    Rearm();
}

// Never from inside a dispatch: libdbus still holds the connection there.
void Lose() {
    bool wasReady = g_state == State::Ready;
    Close();
    Retry();
    if (wasReady && g_handlers.lost != nullptr) g_handlers.lost();
}

void OnReadable();

// Writes what the socket takes and reads what it holds, without waiting;
// whatever is left is seen to at the next wait.
void Pump() {
    if (g_bus == nullptr) return;
    // libdbus writes a little at each turn: a few turns empty the queue
    // into the socket as far as it takes it, and stop when it is full.
    bool open = true;
    for (int turn = 0; turn < kWriteTurns && open; ++turn) {
        open = g_api.dbus_connection_read_write(g_bus, 0);
        if (!g_api.dbus_connection_has_messages_to_send(g_bus)) break;
    }
    // While the answers are piled up, the connection is not read: the wait
    // would only wake for it, and the callers wait in the bus instead.
    bool piled = g_api.dbus_connection_get_outgoing_size(g_bus) > kMaxUnsentBytes;
    if (piled == g_reading) {
        if (piled)
            display::RemoveWakeSource(g_fd);
        else
            display::AddWakeSource(g_fd, OnReadable);
        g_reading = !piled;
    }
    // At once for a lost connection or messages left to dispatch; soon for
    // answers still to be written.
    if (!open ||
        (!piled && g_api.dbus_connection_get_dispatch_status(g_bus) == DBUS_DISPATCH_DATA_REMAINS))
        WakeWithin(0);
    else if (piled || g_api.dbus_connection_has_messages_to_send(g_bus))
        WakeWithin(kWriteRetryMs);
}

DBusHandlerResult OnWelcome(DBusConnection*, DBusMessage* message, void*) {
    if (g_state != State::Connecting || g_api.dbus_message_get_reply_serial(message) != g_hello ||
        !FromBus(message))
        return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    const char* name = nullptr;
    if (g_api.dbus_message_get_type(message) == DBUS_MESSAGE_TYPE_METHOD_RETURN &&
        g_api.dbus_message_get_args(message, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID) &&
        g_api.dbus_bus_set_unique_name(g_bus, name)) {
        g_welcomed = true;
    } else {
        g_welcomeBy = 0;  // refused: given up at the end of this dispatch
    }
    return DBUS_HANDLER_RESULT_HANDLED;
}

// A round of dispatching: at most kMessagesPerWait messages, then the
// connection's user, then back to the wait.
void DispatchSome() {
    if (g_bus == nullptr || g_dispatching) return;
    g_dispatching = true;
    bool piled = g_api.dbus_connection_get_outgoing_size(g_bus) > kMaxUnsentBytes;
    for (int n = 0; n < kMessagesPerWait && !piled; ++n)
        if (g_api.dbus_connection_dispatch(g_bus) != DBUS_DISPATCH_DATA_REMAINS) break;
    g_dispatching = false;
    // A welcome refused is given up at the end of the dispatch that brought it.
    const bool refused = !g_welcomed && g_state == State::Connecting && g_welcomeBy == 0;
    if (!g_api.dbus_connection_get_is_connected(g_bus) || refused) {
        Lose();
    } else if (g_welcomed) {
        g_welcomed = false;
        g_state = State::Ready;
        g_welcomeBy = kNever;
        g_retryMs = kFirstRetryMs;
        if (g_handlers.ready != nullptr) g_handlers.ready();
    }
    if (g_handlers.afterDispatch != nullptr) g_handlers.afterDispatch();
    Pump();
}

void OnReadable() {
    if (g_bus == nullptr) return;
    if (!g_api.dbus_connection_read_write(g_bus, 0)) {
        Lose();
        if (g_handlers.afterDispatch != nullptr) g_handlers.afterDispatch();
        return;
    }
    DispatchSome();
}

// Carries on with a connection just opened: the welcome is asked for as
// any call is, and answered in the wait.
void Welcome(DBusConnection* bus) {
    g_openBy = kNever;  // the connect is over
    // The bus going away ends the items, not the program.
    g_api.dbus_connection_set_exit_on_disconnect(bus, FALSE);
    g_api.dbus_connection_set_max_received_size(bus, kMaxQueuedBytes);
    g_bus = bus;
    if (!g_api.dbus_connection_get_unix_fd(bus, &g_fd) ||
        !(g_reading = display::AddWakeSource(g_fd, OnReadable)) ||
        !g_api.dbus_connection_add_filter(bus, OnWelcome, nullptr, nullptr)) {
        Close();
        return Retry();
    }
    DBusMessage* hello = NewBusCall("Hello");
    g_hello = 0;
    if (hello == nullptr || !g_api.dbus_connection_send(bus, hello, &g_hello)) g_hello = 0;
    if (hello != nullptr) g_api.dbus_message_unref(hello);
    if (g_hello == 0) {
        Close();
        return Retry();
    }
    g_state = State::Connecting;
    g_welcomeBy = NowMs() + kWelcomeMs;
    Rearm();
    Pump();
}

// The connect's outcome, in the wait, in time or late: a late connection
// is taken while none is had, as a retry's would be.
void OnOpened(DBusConnection* bus) {
    bool wanted = g_state == State::Opening || g_state == State::Waiting;
    if (bus != nullptr && wanted) {
        g_retryAt = kNever;
        Welcome(bus);
    } else if (bus != nullptr) {
        g_api.dbus_connection_close(bus);
        g_api.dbus_connection_unref(bus);
    } else if (g_state == State::Opening) {
        Retry();
    }
    if (g_handlers.afterDispatch != nullptr) g_handlers.afterDispatch();
    Rearm();
}

void Open() {
    std::string address = SessionAddress();
    if (address.empty()) return Retry(false);
    // While a connect is still stuck, none is started beside it: it is
    // tried again later, and its own connection taken if it comes.
    if (!OpenInThread(address, OnOpened)) return Retry();
    g_state = State::Opening;
    g_openBy = NowMs() + kOpenMs;
    Rearm();
}

void OnAlarm() {
    uint64_t now = NowMs();
    if (g_wakeAt <= now) g_wakeAt = kNever;
    if (g_state == State::Connecting && g_welcomeBy <= now) {
        Lose();
    } else if (g_state == State::Opening && g_openBy <= now) {
        Retry();
    } else if (g_state == State::Waiting && g_retryAt <= now) {
        g_retryAt = kNever;
        Open();
    }
    if (g_bus != nullptr) {
        OnReadable();  // what is queued or left to write, and the user's deadlines
    } else if (g_handlers.afterDispatch != nullptr) {
        g_handlers.afterDispatch();
    }
    Rearm();
}

}  // namespace

const Api& Dbus() {
    return g_api;
}

uint64_t NowMs() {
    return clock::NowMs();
}

bool Connect(const BusHandlers& handlers) {
    if (g_state != State::Idle) return true;
    if (!LoadLibrary()) return false;
    g_handlers = handlers;
    g_alarm = clock::OpenAlarm(OnAlarm);
    if (g_alarm < 0) return false;
    Open();
    return true;
}

DBusConnection* Bus() {
    return g_state == State::Ready ? g_bus : nullptr;
}

bool Reachable() {
    return g_state == State::Opening || g_state == State::Connecting || g_state == State::Ready;
}

dbus_uint32_t Send(DBusMessage* message) {
    if (message == nullptr) return 0;
    dbus_uint32_t serial = 0;
    if (Bus() != nullptr && !g_api.dbus_connection_send(g_bus, message, &serial)) serial = 0;
    g_api.dbus_message_unref(message);
    // Replies made in a dispatch go out together at its end.
    if (!g_dispatching) Pump();
    return serial;
}

DBusMessage* NewBusCall(const char* member) {
    return g_api.dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS,
                                              DBUS_INTERFACE_DBUS, member);
}

bool FromBus(DBusMessage* message) {
    const char* sender = g_api.dbus_message_get_sender(message);
    return sender != nullptr && std::string_view(sender) == DBUS_SERVICE_DBUS;
}

bool Dispatching() {
    return g_dispatching;
}

void WakeWithin(uint64_t ms) {
    uint64_t at = NowMs() + ms;
    if (at >= g_wakeAt) return;
    g_wakeAt = at;
    Rearm();
}

}  // namespace port::shell::sni
