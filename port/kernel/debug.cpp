// OutputDebugStringA: the debugger's output stream. The host keeps the lines
// for tests and, when PORT_DEBUG_STDERR is set, copies them to stderr.
#include "kernel/debug.h"

#include <cstdio>
#include <cstdlib>

#include <windows.h>

namespace port::debug {
namespace {

constexpr size_t kKeptLines = 100000;

std::vector<std::string>& KeptLines() {
    static std::vector<std::string> lines;
    return lines;
}

void Keep(const char* text) {
    auto& lines = KeptLines();
    if (lines.size() >= kKeptLines) lines.erase(lines.begin(), lines.begin() + kKeptLines / 2);
    lines.emplace_back(text);
}

}  // namespace

const std::vector<std::string>& Lines() {
    return KeptLines();
}
void ClearLines() {
    KeptLines().clear();
}

}  // namespace port::debug

void OutputDebugStringA(LPCSTR text) {
    if (text == nullptr) return;
    port::debug::Keep(text);
    static const bool toStderr = std::getenv("PORT_DEBUG_STDERR") != nullptr;
    if (toStderr) (void)std::fputs(text, stderr);  // a lost copy of a debug line is no matter
}
