// Holding a mutex's name: its file, made or mended, or an abstract socket.
#include "kernel/name_hold.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace port {
namespace {

bool RegularAndOurs(int fd) {
    struct stat st {};
    return fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == getuid();
}

// The name's file as it is, when it is a regular file of ours; -1 otherwise.
// O_NONBLOCK: a FIFO planted there must not hold the open up.
int OpenExisting(const std::string& file) {
    int fd = ::open(file.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0 && !RegularAndOurs(fd)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Out of inodes or out of space: no file will be had, whatever is moved.
bool NoRoom(int error) {
    return error == ENOSPC || error == EDQUOT;
}

// The file, made if missing; what is there under its name and is not a
// regular file of ours is renamed out of the way first (the folder is ours
// and locked, so nobody else is renaming in it meanwhile). -1 with errno.
int OpenOrMake(const std::string& file) {
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd >= 0 && RegularAndOurs(fd)) return fd;
    if (fd < 0 && NoRoom(errno)) return -1;
    if (fd >= 0) ::close(fd);
    std::string aside = file + ".aside-" + std::to_string(getpid());
    for (int n = 0; n < 100; ++n) {
        std::string to = aside + "-" + std::to_string(n);
        if (::access(to.c_str(), F_OK) == 0) continue;
        if (::rename(file.c_str(), to.c_str()) == 0 || errno == ENOENT) break;
        if (errno != EEXIST && errno != ENOTEMPTY) {
            // Not movable: a link or a FIFO can still be removed.
            if (::unlink(file.c_str()) != 0 && errno != ENOENT) return -1;
            break;
        }
    }
    fd =
        ::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd >= 0 && !RegularAndOurs(fd)) {
        ::close(fd);
        errno = EPERM;
        return -1;
    }
    return fd;
}

// A short, fixed-length name for the socket: FNV-1a of the name's file name.
std::string SocketName(const FolderLock& folder, const std::string& name) {
    uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : name) hash = (hash ^ c) * 1099511628211ull;
    char text[96];
    (void)std::snprintf(text, sizeof text, "win32-port/%u/%s/%016llx",
                        static_cast<unsigned>(getuid()), folder.Identity().c_str(),
                        static_cast<unsigned long long>(hash));
    return text;
}

sockaddr_un SocketAddress(const std::string& socketName, socklen_t& length) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Abstract: a leading NUL, and the name's bytes without a terminator.
    size_t size = std::min(socketName.size(), sizeof address.sun_path - 1);
    std::memcpy(address.sun_path + 1, socketName.data(), size);
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + size);
    return address;
}

enum class SocketHolder { None, Us, Other };

// Who listens on the name's socket: a process of ours, another user's
// (squatting it), or nobody.
SocketHolder WhoHoldsSocket(const std::string& socketName) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return SocketHolder::None;
    socklen_t length = 0;
    sockaddr_un address = SocketAddress(socketName, length);
    SocketHolder holder = SocketHolder::None;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 || errno == EAGAIN) {
        ucred peer{};
        socklen_t size = sizeof peer;
        bool known = ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0;
        holder = known && peer.uid == getuid() ? SocketHolder::Us : SocketHolder::Other;
    }
    ::close(fd);
    return holder;
}

int BindSocket(const std::string& socketName) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    socklen_t length = 0;
    sockaddr_un address = SocketAddress(socketName, length);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd, 8) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

FolderLock::FolderLock(const std::string& folder) {
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    if (fd_ >= 0 && (fstat(fd_, &st) != 0 || ::flock(fd_, LOCK_EX) != 0)) {
        ::close(fd_);
        fd_ = -1;
        return;
    }
    identity_ = std::to_string(st.st_dev) + "-" + std::to_string(st.st_ino);
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

bool NameHeld(const FolderLock& folder, const std::string& file, const std::string& name) {
    if (int fd = OpenExisting(file); fd >= 0) {
        bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        ::close(fd);
        if (!free) return true;
    }
    return WhoHoldsSocket(SocketName(folder, name)) == SocketHolder::Us;
}

int HoldName(const FolderLock& folder, const std::string& file, const std::string& name,
             std::string& why) {
    int fd = OpenOrMake(file);
    if (fd >= 0) {
        if (::flock(fd, LOCK_SH) == 0) return fd;
        ::close(fd);
    }
    why = std::string("its file cannot be made (") + std::strerror(errno) + ")";
    // No file: the socket, which no file backs.
    std::string socketName = SocketName(folder, name);
    fd = BindSocket(socketName);
    if (fd >= 0) return fd;
    if (errno == EADDRINUSE && WhoHoldsSocket(socketName) == SocketHolder::Other)
        why += ", and another user holds its socket";
    else
        why += std::string(", nor its socket (") + std::strerror(errno) + ")";
    return -1;
}

}  // namespace port
