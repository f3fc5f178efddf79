// A host's clicks, on an icon or on an item of the icon's menu, handed to
// the icon's owner one at a time from the message retrieval (as the system
// hands over messages sent from elsewhere), never from inside the bus's
// dispatch: the owner may open a dialog, remove its icon or end, and the
// bus goes on being served meanwhile. A click reaches the owner as sent
// messages, so the layer knows when the owner is done with it.
#pragma once

#include <windows.h>

namespace port::shell::sni {

struct HostClick {
    HWND owner = nullptr;
    UINT id = 0;
    // A mouse click on the icon (WM_RBUTTONDOWN/UP, ...) at `at`...
    UINT down = 0, up = 0;
    POINT at{0, 0};
    // ... or, when not 0, this command chosen in the menu the icon's right
    // click opens.
    UINT command = 0;
};

// Queues the click. One on a target (the same button, or the same menu
// command, of the same icon) that is still waiting or whose owner has not
// yet returned from it (its dialog still open) is dropped, as a person
// cannot click twice what a dialog covers; a click on another target goes
// through.
void QueueClick(const HostClick& click);

// Puts the delivery into the message retrieval; once is enough.
void SetClickDelivery();

}  // namespace port::shell::sni
