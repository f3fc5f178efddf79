// The item's values in D-Bus's wire types.
#include "shell/sni/marshal.h"

#include "text/text.h"

#include <cstring>

namespace port::shell::sni {

bool Is(const char* text, const char* wanted) {
    return text != nullptr && std::strcmp(text, wanted) == 0;
}

void AppendString(DBusMessageIter* iter, const std::string& text) {
    // Malformed bytes become U+FFFD.
    std::string utf8 = text::Utf8FromUtf16(text::Utf16FromUtf8(text));
    const char* value = utf8.c_str();
    Dbus().dbus_message_iter_append_basic(iter, DBUS_TYPE_STRING, &value);
}

void AppendObjectPath(DBusMessageIter* iter, const char* path) {
    Dbus().dbus_message_iter_append_basic(iter, DBUS_TYPE_OBJECT_PATH, &path);
}

void AppendInt32(DBusMessageIter* iter, dbus_int32_t value) {
    Dbus().dbus_message_iter_append_basic(iter, DBUS_TYPE_INT32, &value);
}

void AppendUint32(DBusMessageIter* iter, dbus_uint32_t value) {
    Dbus().dbus_message_iter_append_basic(iter, DBUS_TYPE_UINT32, &value);
}

void AppendBool(DBusMessageIter* iter, bool value) {
    dbus_bool_t truth = value ? TRUE : FALSE;
    Dbus().dbus_message_iter_append_basic(iter, DBUS_TYPE_BOOLEAN, &truth);
}

void AppendPixmaps(DBusMessageIter* iter, const std::vector<Pixmap>& pixmaps) {
    const Api& d = Dbus();
    DBusMessageIter array, entry, bytes;
    d.dbus_message_iter_open_container(iter, DBUS_TYPE_ARRAY, "(iiay)", &array);
    for (const Pixmap& pixmap : pixmaps) {
        d.dbus_message_iter_open_container(&array, DBUS_TYPE_STRUCT, nullptr, &entry);
        AppendInt32(&entry, pixmap.width);
        AppendInt32(&entry, pixmap.height);
        d.dbus_message_iter_open_container(&entry, DBUS_TYPE_ARRAY, "y", &bytes);
        const uint8_t* data = pixmap.argb.data();
        d.dbus_message_iter_append_fixed_array(&bytes, DBUS_TYPE_BYTE, &data,
                                               static_cast<int>(pixmap.argb.size()));
        d.dbus_message_iter_close_container(&entry, &bytes);
        d.dbus_message_iter_close_container(&array, &entry);
    }
    d.dbus_message_iter_close_container(iter, &array);
}

void AppendToolTip(DBusMessageIter* iter, const std::string& title) {
    DBusMessageIter tip;
    Dbus().dbus_message_iter_open_container(iter, DBUS_TYPE_STRUCT, nullptr, &tip);
    AppendString(&tip, "");
    AppendPixmaps(&tip, {});
    AppendString(&tip, title);
    AppendString(&tip, "");
    Dbus().dbus_message_iter_close_container(iter, &tip);
}

}  // namespace port::shell::sni
