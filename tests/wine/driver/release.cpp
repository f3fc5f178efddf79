// What Windows and its tools read from an exe without running it: the
// version information through version.dll's ANSI calls, as Explorer's
// Details tab and inventory tools read it, and the list of its resources;
// and the installer's pages as a user sees them, each text measured
// against its control.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <vector>

#include "driver.h"

namespace driver {

namespace {

const char* const kVersionStrings[] = {"CompanyName",  "FileDescription", "FileVersion",
                                       "InternalName", "LegalCopyright",  "OriginalFilename",
                                       "ProductName",  "ProductVersion"};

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

namespace {

struct PageScan {
    HFONT dialog_font;  // the font of the installer's own buttons: the dialog font
    HDC dc;
    unsigned long signature;
    int controls, misfits;
};

bool VisibleOnScreen(HWND control) {
    for (HWND w = control; w != NULL; w = GetParent(w))
        if (!IsWindowVisible(w)) return false;
    return true;
}

// Whether one control's text fits it, measured in the dialog font: a push
// button's or a check box's on one line beside its margins or its box, a
// static text's wrapped to the control's width within its height.
BOOL CALLBACK ScanControl(HWND control, LPARAM param) {
    PageScan* scan = reinterpret_cast<PageScan*>(param);
    if (!VisibleOnScreen(control)) return TRUE;
    wchar_t text[1024] = L"";
    wchar_t kind[32] = L"";
    GetClassNameW(control, kind, 32);
    int length = GetWindowTextW(control, text, 1024);
    bool button = lstrcmpiW(kind, L"Button") == 0, label = lstrcmpiW(kind, L"Static") == 0;
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    // Texts in another font (the pages' bold titles) and empty ones are not measured.
    if (length == 0 || !(button || label) || font != scan->dialog_font) return TRUE;
    RECT client;
    GetClientRect(control, &client);
    LONG style = GetWindowLongW(control, GWL_STYLE);
    RECT need = {0, 0, client.right, 0};
    bool fits;
    if (button) {
        LONG type = style & BS_TYPEMASK;
        DrawTextW(scan->dc, text, length, &need, DT_CALCRECT | DT_SINGLELINE);
        int box = MulDiv(13, GetDeviceCaps(scan->dc, LOGPIXELSX), 96) + 4;
        int beside = (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) ? 6
                     : type == BS_GROUPBOX                               ? 16
                                                                         : box;
        if (style & BS_MULTILINE) return TRUE;
        fits = need.right + beside <= client.right;
    } else {
        if ((style & SS_TYPEMASK) > SS_RIGHT) return TRUE;  // pictures, frames
        DrawTextW(
            scan->dc, text, length, &need,
            DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | ((style & SS_NOPREFIX) ? DT_NOPREFIX : 0));
        fits = need.bottom <= client.bottom && need.right <= client.right;
    }
    ++scan->controls;
    if (!fits) {
        ++scan->misfits;
        text[60] = L'\0';  // enough to tell which
        Print("misfit", "%s %d: needs %ldx%ld of %ldx%ld: %s", Utf8(kind).c_str(),
              GetDlgCtrlID(control), need.right, need.bottom, client.right, client.bottom,
              Utf8(text).c_str());
    }
    return TRUE;
}

// Adds a shown control's text to the page's signature.
BOOL CALLBACK SignControl(HWND control, LPARAM param) {
    PageScan* scan = reinterpret_cast<PageScan*>(param);
    if (!VisibleOnScreen(control)) return TRUE;
    wchar_t text[1024] = L"";
    int length = GetWindowTextW(control, text, 1024);
    for (int i = 0; i < length; ++i)
        scan->signature = ((scan->signature ^ text[i]) * 16777619UL) & 0xFFFFFFFFUL;
    return TRUE;
}

struct InstallerSearch {
    HWND found;
};

BOOL CALLBACK FindInstaller(HWND hwnd, LPARAM param) {
    wchar_t kind[32] = L"", title[128] = L"";
    GetClassNameW(hwnd, kind, 32);
    GetWindowTextW(hwnd, title, 128);
    if (IsWindowVisible(hwnd) && lstrcmpW(kind, L"#32770") == 0 &&
        wcsstr(title, L"Quorvane") != NULL) {
        reinterpret_cast<InstallerSearch*>(param)->found = hwnd;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

// The installer's window as it shows now: a signature of its texts (it
// changes with the page) and whether every text fits its control in the
// font FACE at POINTS, the font of its language. Waits up to MS for the
// window and for a page whose signature is not SKIP.
int InstallerPage(char** argv) {
    DWORD wait = static_cast<DWORD>(std::strtoul(argv[0], NULL, 0));
    unsigned long skip = std::strtoul(argv[1], NULL, 16);
    wchar_t face[64] = L"";
    MultiByteToWideChar(CP_UTF8, 0, argv[2], -1, face, 64);
    int points = std::atoi(argv[3]);
    PageScan scan = {};
    HWND window = NULL;
    bool ready = WaitFor(wait, [&] {
        InstallerSearch search = {NULL};
        EnumWindows(FindInstaller, reinterpret_cast<LPARAM>(&search));
        window = search.found;
        if (window == NULL) return false;
        scan = PageScan{};
        scan.signature = 2166136261UL;
        scan.dialog_font =
            reinterpret_cast<HFONT>(SendMessageW(GetDlgItem(window, IDCANCEL), WM_GETFONT, 0, 0));
        EnumChildWindows(window, SignControl, reinterpret_cast<LPARAM>(&scan));
        // The progress page passes by itself; the next one is waited for.
        HWND page = FindWindowExW(window, NULL, L"#32770", NULL);
        return scan.signature != skip &&
               FindWindowExW(page, NULL, L"msctls_progress32", NULL) == NULL;
    });
    if (!ready) return 1;
    unsigned long signature = scan.signature;
    HDC dc = GetDC(window);
    HFONT font = CreateDialogFont(dc, face, points);
    HGDIOBJ old = SelectObject(dc, font);
    scan.dc = dc;
    scan.controls = scan.misfits = 0;
    EnumChildWindows(window, ScanControl, reinterpret_cast<LPARAM>(&scan));
    SelectObject(dc, old);
    DeleteObject(font);
    ReleaseDC(window, dc);
    wchar_t title[128] = L"";
    GetWindowTextW(window, title, 128);
    Print("title", "%s", Utf8(title).c_str());
    // The licence page's text box: its first line.
    HWND page = FindWindowExW(window, NULL, L"#32770", NULL);
    for (HWND box = FindWindowExW(page, NULL, NULL, NULL); box != NULL;
         box = FindWindowExW(page, box, NULL, NULL)) {
        wchar_t kind[32] = L"";
        GetClassNameW(box, kind, 32);
        if (_wcsnicmp(kind, L"RichEdit", 8) != 0) continue;
        // Into a buffer of the size the box reports: under Wine it gives
        // nothing into a fixed, larger one.
        std::vector<wchar_t> text(SendMessageW(box, WM_GETTEXTLENGTH, 0, 0) + 61, L'\0');
        SendMessageW(box, WM_GETTEXT, text.size() - 60, reinterpret_cast<LPARAM>(text.data()));
        text[std::min<size_t>(wcscspn(text.data(), L"\r\n"), 60)] = L'\0';
        Print("licence", "%s", Utf8(text.data()).c_str());
    }
    Print("page", "%08lx", signature);
    Print("measured", "%d", scan.controls);
    Print("misfits", "%d", scan.misfits);
    return 0;
}

}  // namespace driver
