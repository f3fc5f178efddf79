// Starting the host program as a real process, with the test's folders.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include <signal.h>
#include <sys/types.h>

namespace support {

// Starts build/src/quorvane on the headless display with the given
// settings and runtime folders under `home`.
pid_t StartProgram(const std::string& home);
// The exit code once the process has ended, or nothing after `timeout`.
std::optional<int> WaitExit(pid_t pid, std::chrono::milliseconds timeout);
// Kills whatever StartProgram started and is still running.
void KillStartedPrograms();
// Waits until `condition` holds, up to `timeout`.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout);

}  // namespace support
