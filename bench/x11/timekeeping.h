// Timekeeping beside the classic X11 clock: xclock, quorvane and, when the
// win32 build and a Wine prefix are there, Quorvane.exe under Wine run side
// by side on one X server while their windows' pixels are watched; the
// figures are how long after each true second the shown second changed
// (median and worst), and which seconds were skipped or held twice.
#pragma once

#include <string>

#include "x11/desktop.h"

namespace timekeeping {

struct Options {
    int seconds = 600;       // of watching, after the clocks have settled
    std::string wineExe;     // Quorvane.exe; none: Wine is left out
    std::string winePrefix;  // a ready prefix (tests/wine/run.sh prefix), copied for the run
};

// Takes --timekeeping=SECONDS (0 leaves the run out), --wine-exe=PATH or
// --wine-prefix=DIR into `options`; false for any other argument.
bool TakeOption(const char* argument, Options& options);

// Runs the three clocks at once on `desktop`, with `home` for their files,
// and prints the table. Returns false when a clock did not come up.
bool Run(x11test::Desktop& desktop, const std::string& home, const Options& options);

}  // namespace timekeeping
