// Writing the item's values into D-Bus messages with libdbus's iterators,
// and the properties interface that every object of ours answers.
// Strings are made valid UTF-8 first: libdbus refuses (and by default
// aborts on) anything else, and a tip is the program's ANSI bytes.
#pragma once

#include <string>
#include <vector>

#include "shell/sni/bus.h"
#include "shell/sni/pixmap.h"

// The introspection of the Properties and Introspectable interfaces, which
// every object of ours has, for the end of an introspection document.
#define PORT_SNI_COMMON_INTERFACES_XML                                                        \
    "<interface name=\"org.freedesktop.DBus.Properties\">"                                    \
    "<method name=\"Get\"><arg type=\"s\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>" \
    "<arg type=\"v\" direction=\"out\"/></method>"                                            \
    "<method name=\"GetAll\"><arg type=\"s\" direction=\"in\"/><arg type=\"a{sv}\" "           \
    "direction=\"out\"/></method></interface>"                                                \
    "<interface name=\"org.freedesktop.DBus.Introspectable\">"                                \
    "<method name=\"Introspect\"><arg type=\"s\" direction=\"out\"/></method></interface>"

namespace port::shell::sni {

void AppendString(DBusMessageIter* iter, const std::string& text);
void AppendObjectPath(DBusMessageIter* iter, const char* path);
void AppendInt32(DBusMessageIter* iter, dbus_int32_t value);
void AppendUint32(DBusMessageIter* iter, dbus_uint32_t value);
void AppendBool(DBusMessageIter* iter, bool value);
// a(iiay)
void AppendPixmaps(DBusMessageIter* iter, const std::vector<Pixmap>& pixmaps);
// (sa(iiay)ss): icon name, icon pixmaps, title, description.
void AppendToolTip(DBusMessageIter* iter, const std::string& title);

// Whether a string read from a message is `wanted`; a missing one is not.
bool Is(const char* text, const char* wanted);

// The answer to a call on org.freedesktop.DBus.Properties of an object of
// ours, whose read-only properties on `interface` are `properties` (each with
// a `name`): Get and GetAll; Set is refused, as is anything else.
// `write(iter, property)` appends one property's value as a variant.
template <class Properties, class Write>
DBusMessage* AnswerProperties(DBusMessage* call, const char* member, const char* interface,
                              const Properties& properties, Write write) {
    const Api& d = Dbus();
    const char* asked = nullptr;
    const char* name = nullptr;
    DBusMessageIter iter;
    if (Is(member, "Get") && d.dbus_message_get_args(call, nullptr, DBUS_TYPE_STRING, &asked,
                                                     DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID)) {
        for (const auto& property : properties) {
            if (!Is(asked, interface) || !Is(name, property.name)) continue;
            DBusMessage* reply = d.dbus_message_new_method_return(call);
            d.dbus_message_iter_init_append(reply, &iter);
            write(&iter, property);
            return reply;
        }
        return d.dbus_message_new_error(call, DBUS_ERROR_UNKNOWN_PROPERTY, name);
    }
    if (Is(member, "GetAll") &&
        d.dbus_message_get_args(call, nullptr, DBUS_TYPE_STRING, &asked, DBUS_TYPE_INVALID)) {
        DBusMessage* reply = d.dbus_message_new_method_return(call);
        DBusMessageIter all, entry;
        d.dbus_message_iter_init_append(reply, &iter);
        d.dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, "{sv}", &all);
        for (const auto& property : properties) {
            if (!Is(asked, interface)) break;
            d.dbus_message_iter_open_container(&all, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
            AppendString(&entry, property.name);
            write(&entry, property);
            d.dbus_message_iter_close_container(&all, &entry);
        }
        d.dbus_message_iter_close_container(&iter, &all);
        return reply;
    }
    if (Is(member, "Set"))
        return d.dbus_message_new_error(call, DBUS_ERROR_PROPERTY_READ_ONLY, "read-only");
    return d.dbus_message_new_error(call, DBUS_ERROR_INVALID_ARGS, "no such call");
}

}  // namespace port::shell::sni
