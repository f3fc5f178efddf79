// The hive file's primitives, for the registry's own files: its folder, its
// lock, reading it, putting it aside, and replacing it. What is read when,
// and what is kept in memory, is decided by hive_store.cpp.
#pragma once

#include <sys/stat.h>

#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "registry/hive.h"

namespace port::reg {

class Fd {
  public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            Reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    ~Fd() { Reset(); }
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    // close() reports the last write errors of some file systems.
    bool Reset();

  private:
    int fd_ = -1;
};

// A file's identity and times. Our writers never change a hive in place,
// and give each new one a later modification time than the one it replaces,
// so two versions of the hive never share a stamp, even on a reused inode.
struct FileStamp {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};
    timespec ctime{};

    bool operator==(const FileStamp& other) const;
};
FileStamp StampOf(const struct stat& st);

// The hive's folder; with `create`, made when missing and kept private.
LSTATUS OpenFolder(bool create, Fd& dir);
// The hive is replaced by rename, so the lock lives in a file of its own.
LSTATUS Lock(int dir, Fd& lock);

// The stamp of the regular file under the hive's name (through a link), or
// nothing when there is none: no hive, or something that is not one.
std::optional<FileStamp> StampHive(int dir);

// What was found under the hive's name.
enum class Found {
    kText,      // a regular file within the size limit, read whole
    kTooLarge,  // a regular file over it: only its first bytes were read
    kMissing,
    kUnusable,  // no regular file (a FIFO, a folder, a link to a device), never opened
};

struct HiveRead {
    Found found = Found::kMissing;
    std::string text;
    FileStamp stamp;    // of the file read, taken before reading it
    timespec before{};  // the time just before that
};
LSTATUS ReadHive(int dir, HiveRead& read);

// Renames the hive to a name no file has: it is never deleted or overwritten.
LSTATUS MoveAside(int dir);
// Temporary files left by writers that died; only called with the lock held.
void RemoveStaleTemps(int dir);
// Writes `text` to a temporary file, starts its writeback and renames it over
// the hive, without waiting for the disk.
// Its modification time is made later than `replaced`, the time of the hive
// it replaces. `written` gets the new hive's stamp when it can be told.
LSTATUS ReplaceHive(int dir, std::string_view text, const timespec* replaced,
                    std::optional<FileStamp>& written);

// What the last failed step could not do, and why ("cannot make the folder
// /x/y: Not a directory"); empty when none has failed since it was cleared.
const std::string& WriteProblem();
void ClearWriteProblem();
void NoteWriteProblem(std::string problem);

}  // namespace port::reg
