// OutputDebugStringA: the debugger's output stream. The host keeps the lines
// for tests and, when PORT_DEBUG_STDERR is set, copies them to stderr.
#include <cstdio>
#include <cstdlib>

#include "port/testing.h"

namespace {

constexpr size_t kKeptLines = 100000;

std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
}

}  // namespace

void OutputDebugStringA(LPCSTR text) {
    if (text == nullptr) return;
    auto& lines = Lines();
    if (lines.size() >= kKeptLines) lines.erase(lines.begin(), lines.begin() + kKeptLines / 2);
    lines.emplace_back(text);
    static const bool toStderr = std::getenv("PORT_DEBUG_STDERR") != nullptr;
    if (toStderr) (void)std::fputs(text, stderr);  // a lost copy of a debug line is no matter
}

namespace port::testing {

const std::vector<std::string>& DebugLines() { return Lines(); }
void ClearDebugLines() { Lines().clear(); }

}  // namespace port::testing
