// The icon table and DestroyIcon.
#include "user/icons.h"

namespace port::user {

IconTable& Icons() {
    static IconTable table;
    return table;
}

}  // namespace port::user

BOOL DestroyIcon(HICON icon) {
    port::user::Icon* entry = port::user::Icons().Find(icon);
    if (entry == nullptr || entry->system) return FALSE;
    port::user::Icons().Remove(icon);
    return TRUE;
}
