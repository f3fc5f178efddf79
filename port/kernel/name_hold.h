// What holds a mutex's name for a process: a shared lock on the name's file
// in the runtime folder, or, where no file can be made there (no inodes, no
// space), a unix socket bound under the name in the abstract namespace,
// which needs no file. The kernel lets go of both when the process ends,
// however it ends. Both are asked about while the caller holds the folder
// itself locked (FolderLock), so no two processes create the same name.
#pragma once

#include <string>

namespace port {

// An exclusive lock on the runtime folder, for as long as it lives: a lock
// on something that is always there, which a full disk cannot take away.
class FolderLock {
  public:
    explicit FolderLock(const std::string& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool Held() const { return fd_ >= 0; }
    // The folder's identity, which the socket's name carries, so that each
    // runtime folder has names of its own as its files are.
    const std::string& Identity() const { return identity_; }

  private:
    int fd_ = -1;
    std::string identity_;
};

// Whether a process of ours holds the name, by either means.
bool NameHeld(const FolderLock& folder, const std::string& file, const std::string& name);

// A descriptor that holds the name; -1 when nothing can hold it (the
// reason in `why`). Anything in the folder under the name's file that is
// not a regular file of ours (a folder, a link, a FIFO) is moved aside.
int HoldName(const FolderLock& folder, const std::string& file, const std::string& name,
             std::string& why);

}  // namespace port
