// Fuzzes the .res file parser: any bytes, and every entry's data must lie
// inside them.
#include <cstdlib>

#include "resources/res_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    port::res::Bytes file(data, size);
    auto entries = port::res::ParseResFile(file);
    if (!entries) return 0;
    for (const auto& entry : *entries) {
        if (entry.data.data() < data || entry.data.data() + entry.data.size() > data + size)
            std::abort();
        (void)entry.name.Matches("NAME");
    }
    return 0;
}
