// The user's home folder, found one way for every room that keeps files
// there (the settings file, the fallback runtime folder).
#pragma once

#include <optional>
#include <string>

namespace port {

// $HOME when it is an absolute path (`su` sets it for the new user); else,
// unset, empty or relative, the folder the user database gives. None when
// neither is an absolute path.
std::optional<std::string> HomeFolder();

}  // namespace port
