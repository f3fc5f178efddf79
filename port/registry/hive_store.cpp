// The hive in memory: the tree parsed from the file, kept with the file's
// stamp, so that a call parses the file again only when it has changed, and
// a write edits the kept tree instead of a fresh parse.
#include <cstdio>
#include <functional>

#include "registry/hive_disk.h"
#include "registry/hive_file.h"

namespace port::reg {
namespace {

size_t g_sizeLimit = 0;  // 0: kMaxHiveText
WriteFailureHandler g_onWriteFailure = nullptr;

// What the last read or write left. The layer is used by one thread.
struct KeptHive {
    bool valid = false;  // else `tree` is empty and nothing is kept
    std::string folder;
    FileStamp stamp;
    size_t textSize = 0;
    std::optional<size_t> textHash;  // of a file read too soon after its last change
    bool settled = false;            // read a tick after the file last changed, or written here
    unsigned later = 0;              // a later build's hive: the version it names, no tree
    Key tree;
};

KeptHive& Kept() {
    static KeptHive kept;
    return kept;
}

HiveActivity g_activity;

size_t HashText(std::string_view text) {
    return std::hash<std::string_view>{}(text);
}

// Whether a change by a program that rewrites the file in place, made after
// `now`, is sure to change the file's ctime. The kernel stamps a change with
// its clock tick (a few milliseconds) rounded to the file system's grain: a
// ctime of whole milliseconds may mean a grain of seconds, as on FAT.
bool Settled(const FileStamp& stamp, const timespec& now) {
    const timespec& changed = stamp.ctime;
    long long grain = changed.tv_nsec % 1000000 == 0 ? 2000000000LL : 25000000LL;
    long long since = (static_cast<long long>(now.tv_sec) - changed.tv_sec) * 1000000000LL +
                      (now.tv_nsec - changed.tv_nsec);
    return since >= grain;
}

// `hash` is that of the file's text, when a later read may need to compare.
void Keep(const std::string& folder, const FileStamp& stamp, size_t size,
          std::optional<size_t> hash, bool settled, unsigned later) {
    KeptHive& kept = Kept();
    kept.valid = true;
    kept.folder = folder;
    kept.stamp = stamp;
    kept.textSize = size;
    kept.textHash = hash;
    kept.settled = settled;
    kept.later = later;
    if (later != 0) kept.tree = Key{};
}

LSTATUS RefuseLater(const std::string& folder, unsigned version) {
    static bool told = false;
    if (!told) {
        told = true;
        // A message that cannot be written changes nothing: the calls fail all the same.
        (void)std::fprintf(stderr,
                           "win32-port: %s/%s is a hive of version %u, from a later build (this "
                           "one reads version %u): no setting is read from it or saved to it, "
                           "and it is left as it is\n",
                           folder.c_str(), kHiveName, version, kHiveVersion);
    }
    return ERROR_UNKNOWN_REVISION;
}

// Said by Current: an unparsable hive was found without the lock held.
constexpr LSTATUS kLockFirst = -1;

// The hive on disk now, in Kept(): kept.valid with its tree, or not valid
// with an empty tree (no hive, or one just moved aside). With `locked`, an
// unparsable hive is moved aside; without, kLockFirst asks for the lock.
LSTATUS Current(const std::string& folder, int dir, bool locked) {
    KeptHive& kept = Kept();
    std::optional<FileStamp> stamp = StampHive(dir);
    bool same = stamp && kept.valid && kept.folder == folder && kept.stamp == *stamp;
    if (same && kept.settled) return kept.later != 0 ? RefuseLater(folder, kept.later) : 0;
    HiveRead read;
    if (LSTATUS status = ReadHive(dir, read)) return status;
    if (read.found == Found::kText || read.found == Found::kTooLarge) ++g_activity.reads;
    // A file read inside a tick of its last change is read again by the next
    // call, and compared by the hash of its text; a settled one needs none.
    bool settled = Settled(read.stamp, read.before);
    std::optional<size_t> hash;
    auto hashOfRead = [&] {
        if (!hash) hash = HashText(read.text);
        return *hash;
    };
    auto keep = [&](unsigned later) {
        Keep(folder, read.stamp, read.text.size(),
             settled ? std::nullopt : std::optional(hashOfRead()), settled, later);
    };
    unsigned later = read.found == Found::kMissing ? 0 : LaterHiveVersion(read.text);
    if (later != 0) {
        keep(later);
        return RefuseLater(folder, later);
    }
    if (read.found == Found::kText) {
        // The same bytes as the tree kept need no parse.
        bool known = kept.valid && kept.later == 0 && kept.folder == folder &&
                     kept.textSize == read.text.size() && kept.textHash &&
                     *kept.textHash == hashOfRead();
        if (!known) {
            ++g_activity.parses;
            std::optional<Key> parsed = ParseHive(read.text);
            if (parsed) kept.tree = std::move(*parsed);
            known = parsed.has_value();
        }
        if (known) {
            keep(0);
            return ERROR_SUCCESS;
        }
    }
    ForgetHive();
    if (read.found == Found::kMissing) return ERROR_SUCCESS;
    // Decided under the lock, on what is there then: only a hive that is
    // still bad is moved aside.
    return locked ? MoveAside(dir) : kLockFirst;
}

// With the lock held and Kept() the hive on disk: edits it and writes it.
LSTATUS EditAndWrite(const std::string& folder, int dir, const HiveEdit& edit) {
    KeptHive& kept = Kept();
    std::optional<timespec> replaced;
    if (kept.valid) replaced = kept.stamp.mtime;
    bool changed = false;
    LSTATUS status = edit(kept.tree, changed);
    if (status != ERROR_SUCCESS || !changed) return status;
    std::string text = SerialiseHive(kept.tree, kept.valid ? kept.textSize : 0);
    // Never a hive that the next read would refuse, and so put aside.
    if (text.size() > HiveSizeLimit()) {
        NoteWriteProblem("cannot write " + folder + "/" + kHiveName +
                         ": it would pass the size limit of " + std::to_string(HiveSizeLimit()) +
                         " bytes");
        return ERROR_NOT_ENOUGH_QUOTA;
    }
    std::optional<FileStamp> written;
    status = ReplaceHive(dir, text, replaced ? &*replaced : nullptr, written);
    if (status != ERROR_SUCCESS) return status;
    if (!written) {
        ForgetHive();  // in place, but not known by its stamp: read it next time
        return ERROR_SUCCESS;
    }
    // The file is the one just written, under the lock, and no writer of
    // ours changes a file in place: no need to read it back.
    Keep(folder, *written, text.size(), std::nullopt, true, 0);
    return ERROR_SUCCESS;
}

}  // namespace

size_t HiveSizeLimit() {
    return g_sizeLimit != 0 ? g_sizeLimit : kMaxHiveText;
}

void SetHiveSizeLimit(size_t bytes) {
    g_sizeLimit = bytes;
    ForgetHive();  // what was readable may not be now
}

void ForgetHive() {
    KeptHive& kept = Kept();
    kept.valid = false;
    kept.later = 0;
    kept.tree = Key{};
}

HiveActivity HiveActivitySoFar() {
    return g_activity;
}

LSTATUS LoadHive(const Key*& root) {
    root = &Kept().tree;
    std::string folder = HiveFolder();
    Fd dir;
    LSTATUS status = OpenFolder(false, dir);
    if (status == ERROR_FILE_NOT_FOUND) {
        ForgetHive();
        return ERROR_SUCCESS;
    }
    if (status != ERROR_SUCCESS) return status;
    status = Current(folder, dir.get(), false);
    if (status != kLockFirst) return status;
    Fd lock;
    if ((status = Lock(dir.get(), lock)) != ERROR_SUCCESS) return status;
    return Current(folder, dir.get(), true);
}

void SetWriteFailureHandler(WriteFailureHandler handler) {
    g_onWriteFailure = handler;
}

namespace {

// UpdateHive without the report of its failure.
LSTATUS UpdateNow(const HiveEdit& edit) {
    std::string folder = HiveFolder();
    Fd dir;
    LSTATUS status = OpenFolder(true, dir);
    Fd lock;
    if (status == ERROR_SUCCESS) status = Lock(dir.get(), lock);
    if (status != ERROR_SUCCESS) return status;
    RemoveStaleTemps(dir.get());
    if ((status = Current(folder, dir.get(), true)) != ERROR_SUCCESS) return status;
    // The kept tree is edited in place: whatever goes wrong before the new
    // file is in place, the tree is dropped, and the next call reads the file.
    try {
        status = EditAndWrite(folder, dir.get(), edit);
    } catch (...) {
        ForgetHive();
        throw;
    }
    if (status != ERROR_SUCCESS) ForgetHive();
    return status;
}

}  // namespace

LSTATUS UpdateHive(const HiveEdit& edit) {
    ClearWriteProblem();
    LSTATUS status = UpdateNow(edit);
    if (status != ERROR_SUCCESS && !WriteProblem().empty() && g_onWriteFailure != nullptr)
        g_onWriteFailure(WriteProblem().c_str());
    return status;
}

}  // namespace port::reg
