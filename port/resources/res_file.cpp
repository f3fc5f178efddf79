// Parsing the .res file format and finding the program's resources.
#include "resources/res_file.h"

#include "display/ui_language.h"
#include "kernel/module.h"

namespace port::res {

std::optional<uint16_t> ReadU16(Bytes bytes, size_t offset) {
    if (offset > bytes.size() || bytes.size() - offset < 2) return std::nullopt;
    return static_cast<uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

std::optional<uint32_t> ReadU32(Bytes bytes, size_t offset) {
    if (offset > bytes.size() || bytes.size() - offset < 4) return std::nullopt;
    return static_cast<uint32_t>(bytes[offset]) | (static_cast<uint32_t>(bytes[offset + 1]) << 8) |
           (static_cast<uint32_t>(bytes[offset + 2]) << 16) |
           (static_cast<uint32_t>(bytes[offset + 3]) << 24);
}

std::optional<std::u16string> ReadUtf16String(Bytes bytes, size_t& offset, size_t limit) {
    std::u16string text;
    for (;;) {
        auto c = ReadU16(bytes, offset);
        if (!c || offset + 2 > limit) return std::nullopt;
        offset += 2;
        if (*c == 0) return text;
        text.push_back(static_cast<char16_t>(*c));
    }
}

std::optional<NameOrId> ReadNameOrId(Bytes bytes, size_t& offset, size_t limit) {
    auto first = ReadU16(bytes, offset);
    if (!first || offset + 2 > limit) return std::nullopt;
    NameOrId result;
    if (*first == 0xFFFF) {
        auto id = ReadU16(bytes, offset + 2);
        if (!id || offset + 4 > limit) return std::nullopt;
        result.id = *id;
        offset += 4;
        return result;
    }
    auto name = ReadUtf16String(bytes, offset, limit);
    if (!name) return std::nullopt;
    result.isId = false;
    result.name = std::move(*name);
    return result;
}

bool NameOrId::Matches(LPCSTR wanted) const {
    if (wanted == nullptr) return false;
    if (IS_INTRESOURCE(wanted)) return isId && id == static_cast<WORD>(reinterpret_cast<ULONG_PTR>(wanted));
    if (isId) return false;
    // ANSI names compare case-insensitively, as the system's resource lookup does.
    size_t i = 0;
    for (; wanted[i] != '\0'; ++i) {
        if (i >= name.size()) return false;
        char16_t a = name[i];
        char16_t b = static_cast<unsigned char>(wanted[i]);
        if (a >= 'a' && a <= 'z') a = static_cast<char16_t>(a - 32);
        if (b >= 'a' && b <= 'z') b = static_cast<char16_t>(b - 32);
        if (a != b) return false;
    }
    return i == name.size();
}

std::optional<std::vector<Entry>> ParseResFile(Bytes file) {
    std::vector<Entry> entries;
    size_t offset = 0;
    while (offset < file.size()) {
        auto dataSize = ReadU32(file, offset);
        auto headerSize = ReadU32(file, offset + 4);
        if (!dataSize || !headerSize || *headerSize < 16) return std::nullopt;
        size_t headerEnd = offset + *headerSize;
        if (*headerSize > file.size() - offset || *dataSize > file.size() - headerEnd)
            return std::nullopt;
        size_t field = offset + 8;
        auto type = ReadNameOrId(file, field, headerEnd);
        if (!type) return std::nullopt;
        auto name = ReadNameOrId(file, field, headerEnd);
        if (!name) return std::nullopt;
        field = AlignUp4(field);
        // DataVersion (4), MemoryFlags (2), LanguageId (2), Version (4), Characteristics (4).
        if (field + 16 > headerEnd) return std::nullopt;
        auto language = ReadU16(file, field + 6);
        Entry entry;
        entry.type = std::move(*type);
        entry.name = std::move(*name);
        entry.language = *language;
        entry.data = file.subspan(headerEnd, *dataSize);
        // The file starts with an empty entry that marks it as 32-bit.
        if (!(entry.type.isId && entry.type.id == 0 && *dataSize == 0)) entries.push_back(std::move(entry));
        size_t next = AlignUp4(headerEnd + *dataSize);
        if (next <= offset) return std::nullopt;
        offset = next;
    }
    return entries;
}

const std::vector<Entry>& ModuleResources() {
    static const std::vector<Entry> entries = ParseResFile(ModuleResBytes()).value_or(std::vector<Entry>{});
    return entries;
}

namespace {

// How well an entry's language suits the interface language `ui`: the
// system loader's order, the language itself first, then another of its
// sublanguages, neutral, US English, any English, and anything.
int LanguageRank(WORD language, LANGID ui) {
    if (language == ui) return 6;
    if (PRIMARYLANGID(ui) != LANG_NEUTRAL && PRIMARYLANGID(language) == PRIMARYLANGID(ui)) return 5;
    if (PRIMARYLANGID(language) == LANG_NEUTRAL) return 4;
    if (language == MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)) return 3;
    if (PRIMARYLANGID(language) == LANG_ENGLISH) return 2;
    return 1;
}

}  // namespace

const Entry* FindEntry(const std::vector<Entry>& entries, LPCSTR type, LPCSTR name, LANGID ui) {
    const Entry* best = nullptr;
    int bestRank = 0;
    for (const Entry& entry : entries) {
        if (!entry.type.Matches(type) || !entry.name.Matches(name)) continue;
        int rank = LanguageRank(entry.language, ui);
        if (rank > bestRank) best = &entry, bestRank = rank;
    }
    return best;
}

std::optional<Bytes> FindResource(HINSTANCE instance, LPCSTR type, LPCSTR name, LANGID ui) {
    if (instance != port::ModuleInstance()) return std::nullopt;
    const Entry* entry = FindEntry(ModuleResources(), type, name, ui);
    if (entry == nullptr) return std::nullopt;
    return entry->data;
}

std::optional<Bytes> FindResource(HINSTANCE instance, LPCSTR type, LPCSTR name) {
    return FindResource(instance, type, name, display::UiLanguage());
}

}  // namespace port::res
