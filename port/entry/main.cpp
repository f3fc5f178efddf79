// The host program's entry point: hands control to the program's WinMain,
// with the module instance and the show state a Windows shell would give.
#include <windows.h>

#include "port/testing.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show);

int main() {
    static char commandLine[] = "";
    return WinMain(port::testing::Instance(), nullptr, commandLine, SW_SHOWDEFAULT);
}
