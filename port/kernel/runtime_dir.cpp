// The per-user runtime folder.
#include "kernel/runtime_dir.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace port {
namespace {

bool EnsurePrivateDir(const std::string& path) {
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) return false;
    if ((st.st_mode & 0777) != 0700 && chmod(path.c_str(), 0700) != 0) return false;
    return true;
}

}  // namespace

std::optional<std::string> RuntimeDir() {
    std::string path;
    if (const char* forced = std::getenv("PORT_RUNTIME_DIR"); forced != nullptr && *forced != '\0') {
        path = forced;
    } else if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg != nullptr && *xdg == '/') {
        path = std::string(xdg) + "/win32-port";
    } else {
        path = "/tmp/win32-port-" + std::to_string(getuid());
    }
    if (!EnsurePrivateDir(path)) return std::nullopt;
    return path;
}

std::string EncodeObjectName(const std::string& name) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : name) {
        bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                    c == '-' || c == '.';
        if (safe && !(out.empty() && c == '.')) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out.empty() ? "%" : out;
}

}  // namespace port
