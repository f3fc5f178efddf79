// The hive file: where it lives, reading it, and changing it so that no
// writer's change is lost and no reader ever sees half of one.
//
// The hive is <config>/win32-port/hkcu.reg, <config> being $XDG_CONFIG_HOME
// when that is an absolute path, else ~/.config. Next to it live the lock
// file hkcu.reg.lock (held with flock while a writer reads, edits and
// replaces the hive) and, briefly, the writer's temporary file. A hive that
// does not parse, or is no regular file, or is larger than the size limit,
// is renamed to hkcu.reg.corrupt-<time>-<pid>-<n> and kept, never read.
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
// smaller one (0 restores it).
size_t HiveSizeLimit();
void SetHiveSizeLimit(size_t bytes);

// The hive as it is on disk. A missing hive or folder reads as empty; so does
// an unparsable hive, which is moved aside first.
LSTATUS LoadHive(Key& root);

// Under the hive's lock: reads the hive afresh, lets `edit` change the tree,
// and when edit sets `changed`, replaces the file (temporary file in the same
// folder, fsync, rename, fsync of the folder) before returning. The folder is
// made when missing. An error from edit is returned and nothing is written;
// so is ERROR_NOT_ENOUGH_QUOTA for a hive that would be over the size limit.
using HiveEdit = std::function<LSTATUS(Key& root, bool& changed)>;
LSTATUS UpdateHive(const HiveEdit& edit);

}  // namespace port::reg
