// The session bus through libdbus-1, loaded with dlopen at the first use:
// the clock runs on where the library is missing or no bus is there. The
// connection is read in the display's wait, on its descriptor (display/
// wake_sources.h), so it costs no wakeup of its own. bus.cpp owns both the
// library and the connection, for the life of the process.
#pragma once

#include <dbus/dbus.h>

namespace port::shell::sni {

// The libdbus functions the item uses, by their own names.
// clang-format off
#define PORT_SNI_DBUS_FUNCTIONS(X) \
    X(dbus_error_init) \
    X(dbus_error_free) \
    X(dbus_error_is_set) \
    X(dbus_connection_open_private) \
    X(dbus_bus_register) \
    X(dbus_connection_set_exit_on_disconnect) \
    X(dbus_connection_close) \
    X(dbus_connection_unref) \
    X(dbus_connection_get_unix_fd) \
    X(dbus_connection_get_is_connected) \
    X(dbus_connection_read_write) \
    X(dbus_connection_dispatch) \
    X(dbus_connection_flush) \
    X(dbus_connection_get_dispatch_status) \
    X(dbus_connection_send) \
    X(dbus_connection_send_with_reply_and_block) \
    X(dbus_connection_add_filter) \
    X(dbus_connection_try_register_object_path) \
    X(dbus_bus_add_match) \
    X(dbus_bus_name_has_owner) \
    X(dbus_bus_request_name) \
    X(dbus_bus_release_name) \
    X(dbus_bus_get_unique_name) \
    X(dbus_message_new_method_call) \
    X(dbus_message_new_method_return) \
    X(dbus_message_new_error) \
    X(dbus_message_new_signal) \
    X(dbus_message_unref) \
    X(dbus_message_get_type) \
    X(dbus_message_is_signal) \
    X(dbus_message_is_method_call) \
    X(dbus_message_get_reply_serial) \
    X(dbus_message_get_destination) \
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

// The connection to the session bus, opened at the first call; null when
// libdbus cannot be loaded, no session bus is named or reachable, or the
// connection was lost. $DBUS_SESSION_BUS_ADDRESS names the bus, or else
// $XDG_RUNTIME_DIR/bus when that socket is there; nothing is ever
// auto-launched.
DBusConnection* Bus();

// Sends `message` (and frees it); its serial, 0 when it could not be sent.
dbus_uint32_t Send(DBusMessage* message);

// Hands every message the connection holds to its filters and objects.
// Calls made from inside that hand-out return at once: libdbus does not
// dispatch within a dispatch.
void Dispatch();

// Run after each dispatch, outside it: where work that sends and waits for
// replies happens. Also run once the connection is lost.
void SetAfterDispatch(void (*afterDispatch)());

}  // namespace port::shell::sni
