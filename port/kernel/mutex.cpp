// Named mutexes, per user. A name exists while any process holds a handle to
// it: each handle holds the name (kernel/name_hold.h), and the kernel lets go
// of a process's hold when it ends, however it ends. The test for existence
// and the taking of the name happen under an exclusive lock on the runtime
// folder itself, so two processes never both create the same name, and no
// file has to be made for that.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include <windows.h>

#include "kernel/faults.h"
#include "kernel/handles.h"
#include "kernel/name_hold.h"
#include "kernel/runtime_dir.h"

namespace port {
namespace {

struct Mutex {
    explicit Mutex(int holdingFd) : fd(holdingFd) {}
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;
    ~Mutex() {
        if (fd >= 0) ::close(fd);
    }
    int fd;  // holds the name; -1 for an unnamed mutex
};

HandleTable<Mutex, HandleKind::Mutex>& Mutexes() {
    static HandleTable<Mutex, HandleKind::Mutex> table;
    return table;
}

// The start cannot go on: a name that nothing can hold would let a second
// copy of the program run beside this one.
[[noreturn]] void CannotHold(const std::string& folder, const std::string& why) {
    (void)std::fprintf(stderr, "%s: cannot start: the single-copy guard cannot be held in %s: %s\n",
                       program_invocation_short_name, folder.c_str(), why.c_str());
    std::exit(1);
}

// Opens (create = false) or creates a named mutex handle. A creation that
// nothing can hold ends the process (CannotHold) rather than fail.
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
        if (create) CannotHold("no folder", "no safe per-user folder for it");
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    FolderLock folder(*dir);
    if (!folder.Held()) {
        if (create)
            CannotHold(*dir,
                       std::string("the folder cannot be locked (") + std::strerror(errno) + ")");
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    std::string encoded = EncodeObjectName(name);
    std::string file = *dir + "/mutex-" + encoded;
    bool exists = NameHeld(folder, file, encoded);
    if (!create && !exists) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    std::string why;
    int fd = HoldName(folder, file, encoded, why);
    // Another process holds the name already: this handle is one more on
    // it, and the name lives on as long as that process does in any case.
    if (fd < 0 && !exists) CannotHold(*dir, "its name " + why);
    SetLastError(exists && create ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return ToHandle<HANDLE>(Mutexes().Add(std::make_unique<Mutex>(fd)));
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
