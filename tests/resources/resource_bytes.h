// Helpers for the resource tests: the program's resources by type and id,
// small templates written by hand, and every too-short prefix of an input.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "port/testing.h"
#include "resources/res_file.h"

namespace restest {

// The program's resource of that type and id in exactly that language.
inline port::res::Bytes Resource(LPCSTR type, int id, WORD language = 0x0411) {
    for (const port::res::Entry& entry : port::res::ModuleResources())
        if (entry.type.Matches(type) && entry.name.Matches(MAKEINTRESOURCEA(id)) &&
            entry.language == language)
            return entry.data;
    ADD_FAILURE() << "no resource " << id << " in language " << std::hex << language;
    return {};
}

// Little-endian bytes, as templates store them.
struct Writer {
    std::vector<uint8_t> bytes;
    Writer& U16(uint32_t v) {
        bytes.push_back(static_cast<uint8_t>(v));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
        return *this;
    }
    Writer& U32(uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
    Writer& Text(const std::u16string& text) {  // zero-terminated UTF-16
        for (char16_t c : text) U16(c);
        return U16(0);
    }
    Writer& Align4() {
        while (bytes.size() % 4 != 0) bytes.push_back(0);
        return *this;
    }
};

// Expects `parse` to refuse every proper prefix of `whole`.
template <typename Parse>
void ExpectEveryPrefixRefused(port::res::Bytes whole, Parse parse, size_t from = 0) {
    for (size_t n = from; n < whole.size(); ++n)
        EXPECT_FALSE(parse(whole.first(n))) << "prefix of " << n;
}

}  // namespace restest
