// Named mutexes, per user. A name exists while any process holds a handle to
// it: each handle is a shared lock on the name's file in the runtime folder,
// and the kernel drops a process's locks when it ends, however it ends. The
// test for existence and the taking of the lock happen under an exclusive
// lock on a guard file, so two processes never both create the same name.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <windows.h>

#include "kernel/faults.h"
#include "kernel/handles.h"
#include "kernel/runtime_dir.h"

namespace port {
namespace {

struct Mutex {
    explicit Mutex(int lockedFd) : fd(lockedFd) {}
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;
    ~Mutex() {
        if (fd >= 0) ::close(fd);
    }
    int fd;  // holds the shared lock; -1 for an unnamed mutex
};

HandleTable<Mutex, HandleKind::Mutex>& Mutexes() {
    static HandleTable<Mutex, HandleKind::Mutex> table;
    return table;
}

class FileLock {
public:
    FileLock(const std::string& path, int operation) {
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd_ >= 0 && ::flock(fd_, operation) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~FileLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool Held() const { return fd_ >= 0; }
    int Release() {  // hands the open, locked descriptor to the caller
        int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_ = -1;
};

enum class Exists { Yes, No, Error };

// Whether some handle holds the name: its file cannot be locked exclusively.
Exists NameExists(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return Exists::Error;
    bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free ? Exists::No : Exists::Yes;
}

// Opens (create = false) or creates a named mutex handle.
HANDLE Acquire(LPCSTR name, bool create) {
    if (name == nullptr || *name == '\0') {
        if (!create) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        // An unnamed mutex: nothing to share, just a handle.
        SetLastError(ERROR_SUCCESS);
        return ToHandle<HANDLE>(Mutexes().Add(std::make_unique<Mutex>(-1)));
    }
    auto dir = RuntimeDir();
    if (!dir) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    std::string path = *dir + "/mutex-" + EncodeObjectName(name);
    FileLock guard(path + ".guard", LOCK_EX);
    if (!guard.Held()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    Exists exists = NameExists(path);
    if (exists == Exists::Error || (!create && exists == Exists::No)) {
        SetLastError(exists == Exists::Error ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    FileLock shared(path, LOCK_SH);
    if (!shared.Held()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    SetLastError(exists == Exists::Yes && create ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return ToHandle<HANDLE>(Mutexes().Add(std::make_unique<Mutex>(shared.Release())));
}

}  // namespace
}  // namespace port

HANDLE OpenMutexA(DWORD access, BOOL inherit, LPCSTR name) {
    (void)access;
    (void)inherit;
    if (port::ShouldFail("OpenMutexA")) return nullptr;
    return port::Acquire(name, false);
}

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCSTR name) {
    (void)attributes;
    (void)initialOwner;  // the program never owns or waits on its mutex
    if (port::ShouldFail("CreateMutexA")) return nullptr;
    return port::Acquire(name, true);
}

BOOL CloseHandle(HANDLE handle) {
    if (!port::Mutexes().Remove(handle)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
