// Test-facing API of the layer's registry (included by port/testing.h).
//
// HKEY_CURRENT_USER is the hive file hkcu.reg in the layer's folder:
// $XDG_CONFIG_HOME/win32-port, else ~/.config/win32-port. A test gives
// itself a fresh XDG_CONFIG_HOME (inherited by any child process it starts)
// or points the layer straight at a folder of its own.
#pragma once

#include <cstddef>
#include <string>

namespace port::testing {

// The folder and the hive file that the registry calls use now; empty when
// no configuration folder can be found.
std::string RegistryFolder();
std::string HivePath();

// From now on the hive lives in `folder` itself; an empty string goes back
// to the user's configuration folder.
void SetRegistryFolder(const std::string& folder);

// The largest hive file the layer reads or writes, made smaller for a test
// (0 goes back to the real limit, a little over 256 MiB).
void SetHiveSizeLimit(size_t bytes);
size_t HiveSizeLimit();

// Key handles open now (HKEY_CURRENT_USER is predefined and not counted).
size_t OpenKeyHandles();

}  // namespace port::testing
