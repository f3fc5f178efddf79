// The session bus through libdbus-1, loaded with dlopen at the first use:
// the clock runs on where the library is missing or no bus is there. The
// connection is read in the display's wait, on its descriptor (display/
// wake_sources.h), and nothing here ever waits for the bus: connecting,
// the bus's welcome (Hello) and every call are answered later, in that
// wait, so a bus that never answers holds nothing up. A lost connection is
// made again, less and less often, until the bus is back. bus.cpp owns
// both the library and the connection, for the life of the process.
#pragma once

#include <cstdint>

#include <dbus/dbus.h>

namespace port::shell::sni {

// The libdbus functions the item uses, by their own names.
// clang-format off
#define PORT_SNI_DBUS_FUNCTIONS(X) \
    X(dbus_threads_init_default) \
    X(dbus_error_init) \
    X(dbus_error_free) \
    X(dbus_connection_open_private) \
    X(dbus_connection_set_exit_on_disconnect) \
    X(dbus_connection_set_max_received_size) \
    X(dbus_connection_close) \
    X(dbus_connection_unref) \
    X(dbus_connection_get_unix_fd) \
    X(dbus_connection_get_is_connected) \
    X(dbus_connection_read_write) \
    X(dbus_connection_dispatch) \
    X(dbus_connection_get_dispatch_status) \
    X(dbus_connection_has_messages_to_send) \
    X(dbus_connection_get_outgoing_size) \
    X(dbus_connection_send) \
    X(dbus_connection_add_filter) \
    X(dbus_connection_try_register_object_path) \
    X(dbus_bus_add_match) \
    X(dbus_bus_set_unique_name) \
    X(dbus_bus_get_unique_name) \
    X(dbus_message_new_method_call) \
    X(dbus_message_new_method_return) \
    X(dbus_message_new_error) \
    X(dbus_message_new_signal) \
    X(dbus_message_unref) \
    X(dbus_message_set_no_reply) \
    X(dbus_message_get_type) \
    X(dbus_message_is_signal) \
    X(dbus_message_is_method_call) \
    X(dbus_message_get_reply_serial) \
    X(dbus_message_get_destination) \
    X(dbus_message_get_sender) \
    X(dbus_message_get_member) \
    X(dbus_message_get_interface) \
    X(dbus_message_get_args) \
    X(dbus_message_append_args) \
    X(dbus_message_iter_init_append) \
    X(dbus_message_iter_append_basic) \
    X(dbus_message_iter_open_container) \
    X(dbus_message_iter_close_container) \
    X(dbus_message_iter_append_fixed_array) \
    X(dbus_message_iter_init) \
    X(dbus_message_iter_get_arg_type) \
    X(dbus_message_iter_recurse) \
    X(dbus_message_iter_get_basic) \
    X(dbus_message_iter_next) \
    X(dbus_free_string_array)
// clang-format on

struct Api {
// A declaration's name cannot be parenthesised.
#define PORT_SNI_FIELD(name) decltype(&::name) name;  // NOLINT(bugprone-macro-parentheses)
    PORT_SNI_DBUS_FUNCTIONS(PORT_SNI_FIELD)
#undef PORT_SNI_FIELD
};

// The loaded functions; call only after Bus() has given a connection.
const Api& Dbus();

// What the connection's user is told, each outside any dispatch.
struct BusHandlers {
    void (*ready)();  // the bus has welcomed us: objects, matches, questions
    void (*lost)();   // the connection is gone; a new one is being sought
    // Run after each round of dispatching, and whenever the time asked
    // with WakeWithin comes: where deadlines are checked and icons routed.
    void (*afterDispatch)();
};

// Starts connecting, the first time only; `handlers` are kept. The bus is
// $DBUS_SESSION_BUS_ADDRESS, or else $XDG_RUNTIME_DIR/bus when that socket
// is there, both read again at each attempt; nothing is ever auto-launched.
// False when libdbus cannot be loaded: no bus will ever be had.
bool Connect(const BusHandlers& handlers);

// The connection once the bus has welcomed it; null before, without a bus,
// or once it is lost.
DBusConnection* Bus();
// Whether a connection is being made or is made: false while there is no
// bus to be reached (none named, or nobody listening there).
bool Reachable();

// Sends `message` (and frees it) without waiting for the socket; its
// serial, 0 when it could not be sent.
dbus_uint32_t Send(DBusMessage* message);
// A call on the bus itself (org.freedesktop.DBus), to be filled and sent.
DBusMessage* NewBusCall(const char* member);

// Whether `message` was sent by the bus itself, which is the only one
// entitled to tell of names.
bool FromBus(DBusMessage* message);

// True while messages are being handed to their handlers.
bool Dispatching();

// The after-dispatch work runs again within `ms` milliseconds at the latest.
void WakeWithin(uint64_t ms);

// Monotonic milliseconds, for the deadlines of the bus's users.
uint64_t NowMs();

}  // namespace port::shell::sni
