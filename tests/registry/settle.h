// Waiting until the hive file's last change is older than the layer's
// window for rewrites within one tick of the file system's clock: a file
// read inside that window is read again by the next call, and tests that
// count reads start after it.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace support {

inline void LetTheHiveSettle(const std::string& hive) {
    struct stat st {};
    bool coarse = stat(hive.c_str(), &st) == 0 && st.st_ctim.tv_nsec % 1000000 == 0;
    usleep(coarse ? 2100000 : 30000);  // the layer's window: 2 s for coarse times, else 25 ms
}

}  // namespace support
