// The message storm: one life of the clock (a start, a storm of messages, an
// end) runs in a process of its own, so that every life starts the program
// afresh. These are the pieces the lives and the test that runs them share.
#pragma once

#include <cstdint>
#include <string>

namespace storm {

// How a life ended. A life ends when the program ends: the storm itself
// chooses, rarely, one of the roads to the end; the last life is ended the
// same way when the storm's budget of messages is spent.
enum class Ending : int {
    None,
    Close,             // WM_CLOSE, posted or sent
    ExitCommand,       // WM_COMMAND with IDM_EXIT in its low word
    ExitFromPopup,     // the popup's Exit item, by mouse or accelerator
    QueryEndSession,   // WM_QUERYENDSESSION, posted or sent
    SessionEnd,        // the display's session end
    AltF4,             // Alt+F4 reaching default processing
    SysCommandClose,   // WM_SYSCOMMAND SC_CLOSE
    DestroyMessage,    // a bare WM_DESTROY: the program ends, its window stays
    Count
};

const char* EndingName(Ending ending);

// What a life reports to the test that started it.
struct LifeReport {
    long messages = 0;        // messages and input events delivered by the storm
    long redrawsChecked = 0;  // faces compared after a WM_TIMER or WM_PAINT
    long movesChecked = 0;    // drag moves compared with the rule
    long popups = 0;          // times the popup menu opened
    long toggles = 0;         // always-on-top switched
    long desktops = 0;        // changes of the desktop's size
    Ending ending = Ending::None;
    bool planned = false;     // the storm chose the road to the end it took
};

// Runs one life: the program from WinMain to its end under a storm of at
// most `budget` messages from a generator seeded with `seed`; when the budget
// is spent, the storm ends the program itself. On a broken
// invariant it prints what and where and ends the process with exit code 1.
LifeReport RunLife(uint64_t seed, long budget);

}  // namespace storm
