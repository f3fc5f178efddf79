// The per-user folder for the layer's runtime objects (named mutexes):
// $PORT_RUNTIME_DIR if set (tests), else $XDG_RUNTIME_DIR/win32-port, else
// /tmp/win32-port-UID. Created 0700 and checked to belong to the user.
#pragma once

#include <optional>
#include <string>

namespace port {

std::optional<std::string> RuntimeDir();

// A file name for an object name: safe characters kept, anything else (and
// so every path separator) written as %XX, so no name can leave the folder.
std::string EncodeObjectName(const std::string& name);

}  // namespace port
