// Reading the hive file, and replacing it under its lock so that a writer
// killed at any instant leaves either the old hive or the new one, and two
// writers never undo each other's change. A step that fails notes what it
// could not do and why, for the one line the host program prints.
#include "registry/hive_disk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "kernel/faults.h"
#include "registry/hive_file.h"

namespace port::reg {
namespace {

constexpr const char* kLockName = "hkcu.reg.lock";
constexpr std::string_view kTempPrefix = "hkcu.reg.tmp-";
constexpr const char* kCorruptPrefix = "hkcu.reg.corrupt-";
constexpr mode_t kPrivateFile = 0600;
constexpr mode_t kPrivateFolder = 0700;

std::string g_problem;  // what the failing step could not do, and why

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

// Notes that the call just made failed, as "what path: reason", and gives
// the matching status. errno is read before anything is allocated.
LSTATUS Failed(const char* what, const std::string& path, LSTATUS otherwise, int error = errno) {
    g_problem = std::string(what) + " " + path + ": " + std::strerror(error);
    return FromErrno(error, otherwise);
}

std::string HivePath() {
    return HiveFolder() + "/" + kHiveName;
}

// Sets the mode only where it differs: a change of mode is a change of the
// file system's journal, which a busy disk makes wait.
bool KeepMode(int fd, mode_t mode) {
    struct stat st {};
    return (fstat(fd, &st) == 0 && (st.st_mode & 07777) == mode) || fchmod(fd, mode) == 0;
}

LSTATUS SyncFolder(int dir) {
    int error = fsync(dir) == 0 ? 0 : errno;
    return error == 0 ? ERROR_SUCCESS : Failed("cannot sync", HiveFolder(), ERROR_CANTWRITE, error);
}

// mkdir -p with mode 0700 for every folder it makes (chmod, as the umask may
// have taken bits away), each made folder synced into its parent.
LSTATUS MakeFolders(const std::string& folder) {
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        std::string prefix = folder.substr(0, slash);
        if (mkdir(prefix.c_str(), kPrivateFolder) == 0) {
            if (chmod(prefix.c_str(), kPrivateFolder) != 0)
                return Failed("cannot make private the folder", prefix, ERROR_CANTWRITE);
            std::string parent = prefix.substr(0, prefix.rfind('/'));
            if (parent.empty()) parent = "/";
            Fd up(open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            if (!up || fsync(up.get()) != 0) return Failed("cannot sync", parent, ERROR_CANTWRITE);
        } else if (errno != EEXIST) {
            return Failed("cannot make the folder", prefix, ERROR_CANTWRITE);
        }
        if (slash == std::string::npos) return ERROR_SUCCESS;
    }
}

bool Readable(const struct stat& st) {
    return S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) <= HiveSizeLimit();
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

bool Later(const timespec& a, const timespec& b) {
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

// Two writes within one tick of the file system's clock would give their
// files the same time; a file system that keeps coarse times may round a
// small step away, so the step grows until the time is later.
void MakeLaterThan(int fd, const timespec& replaced) {
    struct stat st {};
    if (fstat(fd, &st) != 0 || Later(st.st_mtim, replaced)) return;
    for (long step : {1L, 1000L, 1000000L, 1000000000L, 2000000000L}) {
        timespec times[2] = {{0, UTIME_OMIT}, replaced};
        times[1].tv_sec += step / 1000000000L;
        times[1].tv_nsec += step % 1000000000L;
        if (times[1].tv_nsec >= 1000000000L) {
            times[1].tv_nsec -= 1000000000L;
            ++times[1].tv_sec;
        }
        if (futimens(fd, times) != 0 || fstat(fd, &st) != 0) return;
        if (Later(st.st_mtim, replaced)) return;
    }
}

}  // namespace

bool Fd::Reset() {
    int fd = std::exchange(fd_, -1);
    return fd < 0 || close(fd) == 0;
}

bool FileStamp::operator==(const FileStamp& o) const {
    return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
           mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec &&
           ctime.tv_nsec == o.ctime.tv_nsec;
}

FileStamp StampOf(const struct stat& st) {
    return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

LSTATUS OpenFolder(bool create, Fd& dir) {
    std::string folder = HiveFolder();
    if (folder.empty()) {
        g_problem = "no folder for them: neither $XDG_CONFIG_HOME nor $HOME names one";
        return ERROR_CANTOPEN;
    }
    dir = Fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir && errno == ENOENT && create) {
        if (LSTATUS status = MakeFolders(folder)) return status;
        dir = Fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
    if (!dir) {
        if (errno == ENOENT) return ERROR_FILE_NOT_FOUND;
        return Failed("cannot open the folder", folder, ERROR_CANTOPEN);
    }
    struct stat st {};
    if (create && fstat(dir.get(), &st) == 0 && (st.st_mode & 07777) != kPrivateFolder &&
        fchmod(dir.get(), kPrivateFolder) != 0)
        return Failed("cannot make private the folder", folder, ERROR_CANTWRITE);
    return ERROR_SUCCESS;
}

LSTATUS Lock(int dir, Fd& lock) {
    const std::string path = HiveFolder() + "/" + kLockName;
    lock = Fd(openat(dir, kLockName, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, kPrivateFile));
    if (!lock || !KeepMode(lock.get(), kPrivateFile))
        return Failed("cannot lock", path, ERROR_CANTOPEN);
    while (flock(lock.get(), LOCK_EX) != 0)
        if (errno != EINTR) return Failed("cannot lock", path, ERROR_CANTOPEN);
    return ERROR_SUCCESS;
}

std::optional<FileStamp> StampHive(int dir) {
    struct stat st {};
    if (fstatat(dir, kHiveName, &st, 0) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return StampOf(st);
}

// Only a regular file is opened: a FIFO would block the caller forever, and a
// device (through a link) could be read without end. Of a file over the size
// limit only the first line counts: it may name a later build's format.
LSTATUS ReadHive(int dir, HiveRead& out) {
    out = HiveRead{};
    const std::string hive = HivePath();
    out.found = Found::kUnusable;
    clock_gettime(CLOCK_REALTIME, &out.before);
    struct stat st {};
    if (fstatat(dir, kHiveName, &st, 0) != 0) {
        if (errno == ENOENT) out.found = Found::kMissing;  // a dangling link too
        return errno == ENOENT || errno == ELOOP ? ERROR_SUCCESS
                                                 : Failed("cannot read", hive, ERROR_CANTREAD);
    }
    if (!S_ISREG(st.st_mode)) return ERROR_SUCCESS;
    // Should the name change in between, what was opened is checked again,
    // and the open itself never waits.
    Fd fd(openat(dir, kHiveName, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!fd) {
        if (errno == ENOENT) out.found = Found::kMissing;
        return errno == ENOENT ? ERROR_SUCCESS : Failed("cannot read", hive, ERROR_CANTREAD);
    }
    if (fstat(fd.get(), &st) != 0) return Failed("cannot read", hive, ERROR_CANTREAD);
    if (!S_ISREG(st.st_mode)) return ERROR_SUCCESS;
    out.stamp = StampOf(st);
    constexpr size_t kFirstBytes = 4096;
    bool whole = Readable(st);
    size_t most = whole ? HiveSizeLimit() : kFirstBytes;
    out.text.reserve(whole ? static_cast<size_t>(st.st_size) : kFirstBytes);
    char buffer[65536];
    while (out.text.size() <= most) {
        ssize_t n = read(fd.get(), buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0 && errno != EINTR) return Failed("cannot read", hive, ERROR_CANTREAD);
        if (n > 0) out.text.append(buffer, static_cast<size_t>(n));
    }
    if (out.text.size() > HiveSizeLimit()) whole = false;  // grown since the fstat
    if (!whole && out.text.size() > kFirstBytes) out.text.resize(kFirstBytes);
    out.found = whole ? Found::kText : Found::kTooLarge;
    return ERROR_SUCCESS;
}

LSTATUS MoveAside(int dir) {
    const std::string hive = HivePath();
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
        if (errno != EINVAL && errno != ENOSYS)
            return Failed("cannot move aside the unreadable", hive, ERROR_CANTWRITE);
        // No exclusive rename on this file system; a link never replaces either.
        if (linkat(dir, kHiveName, dir, name.c_str(), 0) == 0) {
            if (unlinkat(dir, kHiveName, 0) != 0)
                return Failed("cannot move aside the unreadable", hive, ERROR_CANTWRITE);
            return SyncFolder(dir);
        }
        if (errno != EEXIST)
            return Failed("cannot move aside the unreadable", hive, ERROR_CANTWRITE);
    }
    return ERROR_CANTWRITE;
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

// The new hive is written beside the old one and renamed over it, so that
// readers see one or the other whole. Its data reaches the disk before the
// rename, so that a power cut can never leave an empty or torn hive under
// the name; the folder is not flushed after it, as a rename lost that way
// leaves the old hive, whole (and a wait fewer at each of the three writes
// at exit).
LSTATUS ReplaceHive(int dir, std::string_view text, const timespec* replaced,
                    std::optional<FileStamp>& written) {
    written.reset();
    const std::string folder = HiveFolder();
    std::string temp;
    Fd fd;
    for (int n = 0; !fd && n < 100; ++n) {
        temp = std::string(kTempPrefix) + std::to_string(getpid()) + "-" + std::to_string(n);
        fd = Fd(openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kPrivateFile));
        if (!fd && errno != EEXIST) {
            int error = errno;
            return Failed("cannot write", folder + "/" + temp, ERROR_CANTWRITE, error);
        }
    }
    if (!fd) return ERROR_CANTWRITE;
    struct stat made {};
    bool done = KeepMode(fd.get(), kPrivateFile) && WriteAll(fd.get(), text);
    if (done && replaced != nullptr) MakeLaterThan(fd.get(), *replaced);
    done = done && fstat(fd.get(), &made) == 0 && fsync(fd.get()) == 0 && fd.Reset();
    int error = errno;
    const char* what = "cannot write";
    if (done) {
        what = "cannot replace";
        if (port::ShouldFail("renameat")) {
            error = EIO;
        } else if (renameat(dir, temp.c_str(), dir, kHiveName) == 0) {
            // The rename changed the file's ctime; the lock keeps other
            // writers away, so what is under the name now is ours.
            struct stat st {};
            if (fstatat(dir, kHiveName, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                st.st_dev == made.st_dev && st.st_ino == made.st_ino)
                written = StampOf(st);
            return ERROR_SUCCESS;
        } else {
            error = errno;
        }
    }
    unlinkat(dir, temp.c_str(), 0);
    return Failed(what, done ? folder + "/" + kHiveName : folder + "/" + temp, ERROR_CANTWRITE,
                  error);
}

const std::string& WriteProblem() {
    return g_problem;
}

void ClearWriteProblem() {
    g_problem.clear();
}

void NoteWriteProblem(std::string problem) {
    g_problem = std::move(problem);
}

}  // namespace port::reg
