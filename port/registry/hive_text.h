// The hive file's text, shared by its reader (hive_parse.cpp) and its
// writer (hive_write.cpp). The layout follows the registry's own export
// files, which people already know how to read and edit: a [key path] line
// opens a key, "name"=data lines give its values. Whatever a line cannot
// hold as it is, is escaped, so every name and every byte of data comes
// back exactly.
#pragma once

#include <string_view>

#include "registry/hive.h"

namespace port::reg::hive_text {

// Version 2 is version 1 with an end line: a copy cut short lacks it, and
// is refused rather than read as a smaller hive.
inline constexpr std::string_view kSignaturePrefix = "win32-port hive ";
inline constexpr std::string_view kSignature1 = "win32-port hive 1";
inline constexpr std::string_view kSignature2 = "win32-port hive 2";
static_assert(kHiveVersion == 2, "the signature written is that of version 2");
inline constexpr std::string_view kEndLine = "; end of hive";
inline constexpr std::string_view kBom = "\xEF\xBB\xBF";
inline constexpr size_t kBytesPerLine = 25;
inline constexpr char kHex[] = "0123456789abcdef";

// Quoted names and strings: these bytes are written as a backslash and a letter.
struct Escape {
    char raw;
    char letter;
};
inline constexpr Escape kEscapes[] = {
    {'\\', '\\'}, {'"', '"'}, {'\n', 'n'}, {'\r', 'r'}, {'\t', 't'}};

}  // namespace port::reg::hive_text
