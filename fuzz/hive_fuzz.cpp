// The hive parser on arbitrary text: it never crashes, and whatever it
// accepts is written back as text that parses to the same tree and is
// written again unchanged.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "registry/hive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto hive = port::reg::ParseHive(text);
    if (!hive) return 0;
    std::string written = port::reg::SerialiseHive(*hive);
    auto again = port::reg::ParseHive(written);
    if (!again || !(*again == *hive)) std::abort();
    if (port::reg::SerialiseHive(*again) != written) std::abort();
    return 0;
}
