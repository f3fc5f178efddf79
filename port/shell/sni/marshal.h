// Writing the item's values into D-Bus messages with libdbus's iterators.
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

}  // namespace port::shell::sni
