// The per-user runtime folder: the first safe one of the session's runtime
// folder and a folder of our own in the user's cache folder.
#include "kernel/runtime_dir.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kernel/home_folder.h"

namespace port {
namespace {

// A folder is ours when it is a real folder (not a link), owned by us, and
// nobody else may write in it, so nobody else can plant or swap what is in it.
bool OursAndClosed(const struct stat& st, mode_t closedBits) {
    return S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & closedBits) == 0;
}

bool IsOurFolder(const std::string& path, mode_t closedBits, bool followLink = false) {
    struct stat st;
    int got = followLink ? stat(path.c_str(), &st) : lstat(path.c_str(), &st);
    return got == 0 && OursAndClosed(st, closedBits);
}

// Makes (or finds) `path` as a folder of ours with mode 0700. The check is
// made on the opened folder itself, so a link or a swap between the look and
// the use is refused.
bool EnsurePrivateDir(const std::string& path) {
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !OursAndClosed(st, 0)) return false;
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = fstat(fd, &st) == 0 && OursAndClosed(st, 0) &&
              ((st.st_mode & 0777) == 0700 || fchmod(fd, 0700) == 0);
    ::close(fd);
    return ok;
}

// The session's runtime folder, when it is one: an absolute path to a
// folder of ours that only we can enter (as after `su`, it may be another's).
std::optional<std::string> SessionRuntimeDir() {
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    if (xdg == nullptr || *xdg != '/' || !IsOurFolder(xdg, 0077)) return std::nullopt;
    return std::string(xdg) + "/win32-port";
}

// The fallback: <home>/.cache/win32-port-<host>. The host is in the name
// because a home folder may be shared by several machines.
std::optional<std::string> CacheRuntimeDir(const std::string& home) {
    // The home folder may be a link the user made; where it leads must be theirs.
    if (!IsOurFolder(home, 0022, true)) return std::nullopt;
    std::string cache = home + "/.cache";
    if (mkdir(cache.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
    if (!IsOurFolder(cache, 0022)) return std::nullopt;
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
    return cache + "/win32-port-" + EncodeObjectName(host);
}

}  // namespace

std::optional<std::string> RuntimeDir() {
    if (const char* forced = std::getenv("PORT_RUNTIME_DIR"); forced != nullptr && *forced != '\0')
        return EnsurePrivateDir(forced) ? std::optional<std::string>(forced) : std::nullopt;
    if (auto session = SessionRuntimeDir(); session && EnsurePrivateDir(*session)) return session;
    auto home = HomeFolder();
    auto cache = home ? CacheRuntimeDir(*home) : std::nullopt;
    if (cache && EnsurePrivateDir(*cache)) return cache;
    return std::nullopt;
}

std::string EncodeObjectName(const std::string& name) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : name) {
        bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '-' || c == '.';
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
