// The per-user folder for the layer's runtime objects (named mutexes):
// $PORT_RUNTIME_DIR if set (tests), else $XDG_RUNTIME_DIR/win32-port when
// that is a folder of the user's alone, else ~/.cache/win32-port-HOST.
// Created 0700, checked without following links to belong to the user;
// none when no such folder can be had.
#pragma once

#include <optional>
#include <string>

namespace port {

std::optional<std::string> RuntimeDir();

// A file name for an object name: safe characters kept, anything else (and
// so every path separator) written as %XX, so no name can leave the folder.
std::string EncodeObjectName(const std::string& name);

}  // namespace port
