// What Windows and its tools read from an exe without running it: the
// version information through version.dll's ANSI calls, as Explorer's
// Details tab and inventory tools read it, and the list of its resources.
#include <cstdio>
#include <vector>

#include "driver.h"

namespace driver {

namespace {

const char* const kVersionStrings[] = {"CompanyName",      "FileDescription", "FileVersion",
                                       "InternalName",     "LegalCopyright",  "OriginalFilename",
                                       "ProductName",      "ProductVersion"};

// FNV-1a over a resource's bytes, which the harness computes alike from the
// compiled resource script.
unsigned long Fnv1a(const BYTE* data, DWORD size) {
    unsigned long hash = 2166136261UL;
    for (DWORD i = 0; i < size; ++i) hash = (hash ^ data[i]) * 16777619UL;
    return hash & 0xFFFFFFFFUL;
}

void PrintName(char* out, size_t size, LPCSTR name) {
    if (IS_INTRESOURCE(name))
        std::snprintf(out, size, "%u", static_cast<unsigned>(reinterpret_cast<ULONG_PTR>(name)));
    else
        std::snprintf(out, size, "%s", name);
}

BOOL CALLBACK OnLanguage(HMODULE module, LPCSTR type, LPCSTR name, WORD language, LONG_PTR) {
    HRSRC found = FindResourceExA(module, type, name, language);
    DWORD size = found != NULL ? SizeofResource(module, found) : 0;
    HGLOBAL loaded = found != NULL ? LoadResource(module, found) : NULL;
    const BYTE* data = loaded != NULL ? static_cast<const BYTE*>(LockResource(loaded)) : NULL;
    char type_text[64], name_text[64];
    PrintName(type_text, sizeof(type_text), type);
    PrintName(name_text, sizeof(name_text), name);
    Print("resource", "%s/%s/%04x %lu %08lx", type_text, name_text, language, size,
          data != NULL ? Fnv1a(data, size) : 0UL);
    return TRUE;
}

BOOL CALLBACK OnName(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR param) {
    EnumResourceLanguagesA(module, type, name, OnLanguage, param);
    return TRUE;
}

BOOL CALLBACK OnType(HMODULE module, LPSTR type, LONG_PTR param) {
    EnumResourceNamesA(module, type, OnName, param);
    return TRUE;
}

}  // namespace

// The version resource as GetFileVersionInfoA and VerQueryValueA give it:
// the fixed part, the translations it names, and each translation's strings
// (ANSI, shown as UTF-8).
int VersionInfo(char** argv) {
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeA(argv[0], &handle);
    Print("version_size", "%lu", size);
    if (size == 0) {
        Print("version_error", "%lu", GetLastError());
        return 1;
    }
    std::vector<BYTE> block(size);
    if (!GetFileVersionInfoA(argv[0], 0, size, block.data())) return 1;

    VS_FIXEDFILEINFO* fixed = NULL;
    UINT length = 0;
    if (VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length) &&
        fixed != NULL && length >= sizeof(*fixed)) {
        Print("signature", "0x%08lx", fixed->dwSignature);
        Print("file_version", "%lu.%lu.%lu.%lu", HIWORD(fixed->dwFileVersionMS),
              LOWORD(fixed->dwFileVersionMS), HIWORD(fixed->dwFileVersionLS),
              LOWORD(fixed->dwFileVersionLS));
        Print("product_version", "%lu.%lu.%lu.%lu", HIWORD(fixed->dwProductVersionMS),
              LOWORD(fixed->dwProductVersionMS), HIWORD(fixed->dwProductVersionLS),
              LOWORD(fixed->dwProductVersionLS));
        Print("file_flags", "0x%lx", fixed->dwFileFlags & fixed->dwFileFlagsMask);
        Print("file_os", "0x%lx", fixed->dwFileOS);
        Print("file_type", "%lu", fixed->dwFileType);
    }

    struct Translation {
        WORD language, codepage;
    }* translations = NULL;
    length = 0;
    VerQueryValueA(block.data(), "\\VarFileInfo\\Translation",
                   reinterpret_cast<void**>(&translations), &length);
    std::string list;
    for (UINT i = 0; translations != NULL && i < length / sizeof(Translation); ++i) {
        char key[16];
        std::snprintf(key, sizeof(key), "%04x%04x", translations[i].language,
                      translations[i].codepage);
        if (!list.empty()) list += ',';
        list += key;
        for (const char* name : kVersionStrings) {
            char query[96];
            std::snprintf(query, sizeof(query), "\\StringFileInfo\\%s\\%s", key, name);
            char* value = NULL;
            UINT chars = 0;
            char line_key[96];
            std::snprintf(line_key, sizeof(line_key), "%s.%s", key, name);
            if (VerQueryValueA(block.data(), query, reinterpret_cast<void**>(&value), &chars) &&
                value != NULL)
                Print(line_key, "%s", AnsiToUtf8(value).c_str());
            else
                Print(line_key, "(none)");
        }
    }
    Print("translations", "%s", list.c_str());
    return 0;
}

// Every resource of the exe, as "TYPE/NAME/LANGUAGE SIZE HASH" lines.
int ResourceList(char** argv) {
    HMODULE module = LoadLibraryExA(argv[0], NULL, LOAD_LIBRARY_AS_DATAFILE);
    if (module == NULL) return 1;
    EnumResourceTypesA(module, OnType, 0);
    FreeLibrary(module);
    return 0;
}

// The manifest (resource 1 of type 24), written to PATH as it is stored.
int Manifest(char** argv) {
    HMODULE module = LoadLibraryExA(argv[0], NULL, LOAD_LIBRARY_AS_DATAFILE);
    if (module == NULL) return 1;
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
    HGLOBAL loaded = found != NULL ? LoadResource(module, found) : NULL;
    const void* data = loaded != NULL ? LockResource(loaded) : NULL;
    int result = 1;
    if (data != NULL) {
        FILE* out = std::fopen(argv[1], "wb");
        if (out != NULL) {
            DWORD size = SizeofResource(module, found);
            result = std::fwrite(data, 1, size, out) == size ? 0 : 1;
            std::fclose(out);
        }
    }
    FreeLibrary(module);
    return result;
}

}  // namespace driver
