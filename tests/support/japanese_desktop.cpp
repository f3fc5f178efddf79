// Every test program runs as on the Japanese desktop the program is written
// for, whatever the locale of the shell that runs the suite (the Wine tests
// do the same): the locale variables are set before main. A test of another
// desktop sets them again before the program first looks up a resource.
#include <cstdlib>

namespace {

struct JapaneseDesktop {
    JapaneseDesktop() {
        unsetenv("LANGUAGE");
        unsetenv("LC_ALL");
        unsetenv("LC_MESSAGES");
        setenv("LANG", "ja_JP.UTF-8", 1);
    }
} g_japaneseDesktop;

}  // namespace
