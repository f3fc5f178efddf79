// Reading the hive file, and replacing it under its lock so that a writer
// killed at any instant leaves either the old hive or the new one, and two
// writers never undo each other's change.
#include "registry/hive_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <utility>

#include "kernel/faults.h"

namespace port::reg {
namespace {

constexpr const char* kLockName = "hkcu.reg.lock";
constexpr std::string_view kTempPrefix = "hkcu.reg.tmp-";
constexpr const char* kCorruptPrefix = "hkcu.reg.corrupt-";
constexpr mode_t kPrivateFile = 0600;
constexpr mode_t kPrivateFolder = 0700;

size_t g_sizeLimit = 0;  // 0: kMaxHiveText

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
    bool Reset() {
        int fd = std::exchange(fd_, -1);
        return fd < 0 || close(fd) == 0;
    }

  private:
    int fd_ = -1;
};

LSTATUS FromErrno(int error, LSTATUS otherwise) {
    switch (error) {
        case EACCES:
        case EPERM:
        case EROFS:
            return ERROR_ACCESS_DENIED;
        case ENOMEM:
            return ERROR_OUTOFMEMORY;
        default:
            return otherwise;
    }
}

LSTATUS SyncFolder(int dir) {
    return fsync(dir) == 0 ? ERROR_SUCCESS : FromErrno(errno, ERROR_CANTWRITE);
}

// mkdir -p with mode 0700 for every folder it makes (chmod, as the umask may
// have taken bits away), each made folder synced into its parent.
LSTATUS MakeFolders(const std::string& folder) {
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        std::string prefix = folder.substr(0, slash);
        if (mkdir(prefix.c_str(), kPrivateFolder) == 0) {
            if (chmod(prefix.c_str(), kPrivateFolder) != 0)
                return FromErrno(errno, ERROR_CANTWRITE);
            std::string parent = prefix.substr(0, prefix.rfind('/'));
            Fd up(open(parent.empty() ? "/" : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            if (!up || fsync(up.get()) != 0) return FromErrno(errno, ERROR_CANTWRITE);
        } else if (errno != EEXIST) {
            return FromErrno(errno, ERROR_CANTWRITE);
        }
        if (slash == std::string::npos) return ERROR_SUCCESS;
    }
}

// The hive's folder; with `create`, made when missing and kept private.
LSTATUS OpenFolder(bool create, Fd& dir) {
    std::string folder = HiveFolder();
    if (folder.empty()) return ERROR_CANTOPEN;
    dir = Fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir && errno == ENOENT && create) {
        if (LSTATUS status = MakeFolders(folder)) return status;
        dir = Fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
    if (!dir) return errno == ENOENT ? ERROR_FILE_NOT_FOUND : FromErrno(errno, ERROR_CANTOPEN);
    struct stat st {};
    if (create && fstat(dir.get(), &st) == 0 && (st.st_mode & 07777) != kPrivateFolder &&
        fchmod(dir.get(), kPrivateFolder) != 0)
        return FromErrno(errno, ERROR_CANTWRITE);
    return ERROR_SUCCESS;
}

// The hive is replaced by rename, so the lock lives in a file of its own.
LSTATUS Lock(int dir, Fd& lock) {
    lock = Fd(openat(dir, kLockName, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, kPrivateFile));
    if (!lock || fchmod(lock.get(), kPrivateFile) != 0) return FromErrno(errno, ERROR_CANTOPEN);
    while (flock(lock.get(), LOCK_EX) != 0)
        if (errno != EINTR) return FromErrno(errno, ERROR_CANTOPEN);
    return ERROR_SUCCESS;
}

// What was found under the hive's name.
enum class Found { kText, kMissing, kUnusable };

bool Readable(const struct stat& st) {
    return S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) <= HiveSizeLimit();
}

// Only a regular file within the size limit is read: a FIFO would block the
// caller forever, and a device (through a link) could be read without end.
// Anything else is never opened, and counts as a hive that does not parse.
LSTATUS ReadText(int dir, std::string& text, Found& found) {
    found = Found::kUnusable;
    struct stat st {};
    if (fstatat(dir, kHiveName, &st, 0) != 0) {
        if (errno == ENOENT) found = Found::kMissing;  // a dangling link too
        return errno == ENOENT || errno == ELOOP ? ERROR_SUCCESS
                                                 : FromErrno(errno, ERROR_CANTREAD);
    }
    if (!Readable(st)) return ERROR_SUCCESS;
    // Should the name change in between, what was opened is checked again,
    // and the open itself never waits.
    Fd fd(openat(dir, kHiveName, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!fd) {
        if (errno == ENOENT) found = Found::kMissing;
        return errno == ENOENT ? ERROR_SUCCESS : FromErrno(errno, ERROR_CANTREAD);
    }
    if (fstat(fd.get(), &st) != 0) return FromErrno(errno, ERROR_CANTREAD);
    if (!Readable(st)) return ERROR_SUCCESS;
    text.reserve(static_cast<size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        ssize_t n = read(fd.get(), buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0 && errno != EINTR) return FromErrno(errno, ERROR_CANTREAD);
        if (n > 0) text.append(buffer, static_cast<size_t>(n));
        if (text.size() > HiveSizeLimit()) return ERROR_SUCCESS;  // grown since the fstat
    }
    found = Found::kText;
    return ERROR_SUCCESS;
}

// The hive in `text`, when a file was read and it parses.
bool TakeHive(Found found, std::string_view text, Key& root) {
    if (found != Found::kText) return false;
    auto parsed = ParseHive(text);
    if (parsed) root = std::move(*parsed);
    return parsed.has_value();
}

// Renames the hive to a name no file has: it is never deleted or overwritten.
LSTATUS MoveAside(int dir) {
    char stamp[32] = "";
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    if (std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc) == 0) stamp[0] = '\0';
    for (int n = 0; n < 10000; ++n) {
        std::string name = std::string(kCorruptPrefix) + stamp + "-" + std::to_string(getpid()) +
                           "-" + std::to_string(n);
        if (renameat2(dir, kHiveName, dir, name.c_str(), RENAME_NOREPLACE) == 0)
            return SyncFolder(dir);
        if (errno == EEXIST) continue;
        if (errno != EINVAL && errno != ENOSYS) return FromErrno(errno, ERROR_CANTWRITE);
        // No exclusive rename on this file system; a link never replaces either.
        if (linkat(dir, kHiveName, dir, name.c_str(), 0) == 0) {
            if (unlinkat(dir, kHiveName, 0) != 0) return FromErrno(errno, ERROR_CANTWRITE);
            return SyncFolder(dir);
        }
        if (errno != EEXIST) return FromErrno(errno, ERROR_CANTWRITE);
    }
    return ERROR_CANTWRITE;
}

// With the lock held: the hive, or an empty one after moving a bad one aside.
LSTATUS ReadLocked(int dir, Key& root) {
    root = Key{};
    std::string text;
    Found found = Found::kMissing;
    if (LSTATUS status = ReadText(dir, text, found);
        status != ERROR_SUCCESS || found == Found::kMissing)
        return status;
    if (TakeHive(found, text, root)) return ERROR_SUCCESS;
    return MoveAside(dir);
}

// Temporary files are written only under the lock, so any found while
// holding it belong to writers that died.
void RemoveStaleTemps(int dir) {
    int fd = openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* listing = fd < 0 ? nullptr : fdopendir(fd);
    if (listing == nullptr) {
        if (fd >= 0) close(fd);
        return;
    }
    while (dirent* entry = readdir(listing))
        if (std::string_view(entry->d_name).starts_with(kTempPrefix))
            unlinkat(dir, entry->d_name, 0);
    closedir(listing);
}

bool WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t n = write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        text.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

LSTATUS ReplaceHive(int dir, std::string_view text) {
    std::string temp;
    Fd fd;
    for (int n = 0; !fd && n < 100; ++n) {
        temp = std::string(kTempPrefix) + std::to_string(getpid()) + "-" + std::to_string(n);
        fd = Fd(openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kPrivateFile));
        if (!fd && errno != EEXIST) return FromErrno(errno, ERROR_CANTWRITE);
    }
    if (!fd) return ERROR_CANTWRITE;
    bool written = fchmod(fd.get(), kPrivateFile) == 0 && WriteAll(fd.get(), text) &&
                   fsync(fd.get()) == 0 && fd.Reset();
    int error = errno;
    if (written) {
        if (port::ShouldFail("renameat"))
            error = EIO;
        else if (renameat(dir, temp.c_str(), dir, kHiveName) == 0)
            return SyncFolder(dir);
        else
            error = errno;
    }
    unlinkat(dir, temp.c_str(), 0);
    return FromErrno(error, ERROR_CANTWRITE);
}

}  // namespace

size_t HiveSizeLimit() {
    return g_sizeLimit != 0 ? g_sizeLimit : kMaxHiveText;
}
void SetHiveSizeLimit(size_t bytes) {
    g_sizeLimit = bytes;
}

LSTATUS LoadHive(Key& root) {
    root = Key{};
    Fd dir;
    LSTATUS status = OpenFolder(false, dir);
    if (status == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
    if (status != ERROR_SUCCESS) return status;
    std::string text;
    Found found = Found::kMissing;
    status = ReadText(dir.get(), text, found);
    if (status != ERROR_SUCCESS || found == Found::kMissing) return status;
    if (TakeHive(found, text, root)) return ERROR_SUCCESS;
    // Decide under the lock, on what is there then: only a hive that is
    // still bad is moved aside.
    Fd lock;
    if ((status = Lock(dir.get(), lock)) != ERROR_SUCCESS) return status;
    return ReadLocked(dir.get(), root);
}

LSTATUS UpdateHive(const HiveEdit& edit) {
    Fd dir;
    LSTATUS status = OpenFolder(true, dir);
    Fd lock;
    if (status == ERROR_SUCCESS) status = Lock(dir.get(), lock);
    if (status != ERROR_SUCCESS) return status;
    RemoveStaleTemps(dir.get());
    Key root;
    bool changed = false;
    if ((status = ReadLocked(dir.get(), root)) != ERROR_SUCCESS) return status;
    if ((status = edit(root, changed)) != ERROR_SUCCESS || !changed) return status;
    std::string text = SerialiseHive(root);
    // Never a hive that the next read would refuse, and so put aside.
    if (text.size() > HiveSizeLimit()) return ERROR_NOT_ENOUGH_QUOTA;
    return ReplaceHive(dir.get(), text);
}

}  // namespace port::reg
