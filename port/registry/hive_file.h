// The hive file: where it lives, reading it, and changing it so that no
// writer's change is lost and no reader ever sees half of one.
//
// The hive is <config>/win32-port/hkcu.reg, <config> being $XDG_CONFIG_HOME
// when that is an absolute path, else ~/.config. Next to it live the lock
// file hkcu.reg.lock (held with flock while a writer reads, edits and
// replaces the hive) and, briefly, the writer's temporary file. A hive that
// does not parse, or is no regular file, or is larger than the size limit,
// is renamed to hkcu.reg.corrupt-<time>-<pid>-<n> and kept, never read; a
// hive of a later build is never renamed, read or written.
#pragma once

#include <functional>
#include <string>

#include "registry/hive.h"

namespace port::reg {

// The folder holding the hive; empty when no configuration folder is known
// (no usable $XDG_CONFIG_HOME, $HOME or password entry).
std::string HiveFolder();
// Tests point the layer at a folder of their own; empty restores the default.
void SetHiveFolder(std::string folder);

constexpr const char* kHiveName = "hkcu.reg";

// The largest hive file read or written: kMaxHiveText, unless a test set a
// smaller one (0 restores it). Of a larger file only the first line is read.
size_t HiveSizeLimit();
void SetHiveSizeLimit(size_t bytes);

// The hive as it is on disk: `root` is valid until the next call that reads
// or changes the hive. A missing hive or folder reads as empty; so does an
// unparsable hive, which is moved aside first. A hive of a later build
// (see LaterHiveVersion) gives ERROR_UNKNOWN_REVISION, is said so on stderr
// once a process, and is left exactly as it is.
//
// The file is read and parsed once for each change, not once a call: the tree
// is kept with the file's stamp, and another process's write is seen because
// it changes the stamp. An in-place rewrite by some other program may keep
// the stamp when it falls within one tick of the file system's clock, so a
// file read that soon after its last change is read again (not parsed again,
// if its bytes are the same) until a read comes after that tick. The file a
// write of this process has just put in place is not read back.
LSTATUS LoadHive(const Key*& root);

// Under the hive's lock: takes the hive as it is now, lets `edit` change the
// tree, and when edit sets `changed`, replaces the file (a temporary file in
// the same folder, its writeback started, renamed over the hive) before
// returning, without waiting for the disk. The folder is made when missing. An error from edit is returned and nothing is
// written; so is ERROR_NOT_ENOUGH_QUOTA for a hive that would be over the
// size limit, and ERROR_UNKNOWN_REVISION for a later build's hive.
using HiveEdit = std::function<LSTATUS(Key& root, bool& changed)>;
LSTATUS UpdateHive(const HiveEdit& edit);

// Called when UpdateHive could not write: `problem` says what it could not
// do and why, as "cannot make the folder /x/y: Not a directory". The host
// program sets one to tell the user; null (the default) for none.
using WriteFailureHandler = void (*)(const char* problem);
void SetWriteFailureHandler(WriteFailureHandler handler);

// Drops the tree kept in memory: the next call reads the file, as the first
// call of a new process would.
void ForgetHive();

// How often this process read the hive file and parsed its text, for the
// tests and benchmarks that count them.
struct HiveActivity {
    size_t reads = 0;
    size_t parses = 0;
};
HiveActivity HiveActivitySoFar();

}  // namespace port::reg
