// The compiled resource file (.res) that windres makes from res/quorvane.rc:
// a sequence of entries, each a header (type, name, language) and its data.
// The host build embeds the file's bytes; the layer finds entries in it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <windows.h>

namespace port::res {

using Bytes = std::span<const uint8_t>;

// A resource type or name: a 16-bit id or a UTF-16 string.
struct NameOrId {
    bool isId = true;
    WORD id = 0;
    std::u16string name;

    bool Matches(LPCSTR wanted) const;  // an int resource or an ANSI name
};

struct Entry {
    NameOrId type;
    NameOrId name;
    WORD language = 0;
    Bytes data;
};

// Every entry of a .res file, or nothing when any header is malformed or any
// entry runs past the end of the input.
std::optional<std::vector<Entry>> ParseResFile(Bytes file);

// The entries of the program's own module (the embedded .res).
const std::vector<Entry>& ModuleResources();

// The entry of that type and name for the interface language `ui`, or null.
// When the name exists in several languages, the one of `ui` is taken, then
// one of its other sublanguages, then a neutral one, then English (US
// first), then the first in the file, as the system's loader chooses.
const Entry* FindEntry(const std::vector<Entry>& entries, LPCSTR type, LPCSTR name, LANGID ui);

// The data of a resource of the program's module, or nothing, chosen as
// FindEntry chooses; without `ui`, for the user's (display::UiLanguage).
std::optional<Bytes> FindResource(HINSTANCE instance, LPCSTR type, LPCSTR name, LANGID ui);
std::optional<Bytes> FindResource(HINSTANCE instance, LPCSTR type, LPCSTR name);

// The embedded .res bytes (generated at build time).
Bytes ModuleResBytes();

// Little-endian reads that never go past the span; nothing when they would.
std::optional<uint16_t> ReadU16(Bytes bytes, size_t offset);
std::optional<uint32_t> ReadU32(Bytes bytes, size_t offset);

// A zero-terminated UTF-16 string at `offset`, ending before `limit`;
// advances `offset` past its terminator.
std::optional<std::u16string> ReadUtf16String(Bytes bytes, size_t& offset, size_t limit);

// A type or name field as resource files and templates store it: 0xFFFF then
// a 16-bit id, or a zero-terminated UTF-16 string (empty: none). Advances
// `offset` past it.
std::optional<NameOrId> ReadNameOrId(Bytes bytes, size_t& offset, size_t limit);

inline size_t AlignUp4(size_t n) {
    return (n + 3) & ~size_t{3};
}

}  // namespace port::res
