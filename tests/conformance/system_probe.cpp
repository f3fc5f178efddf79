// Probe: the registry calls (types, sizes, ERROR_MORE_DATA, missing keys and
// values, handles) under a scratch key of the probe's own, and GDI objects
// (selection into device contexts, deletion, stock objects, pixels). The
// test that runs the probe deletes the scratch key afterwards. And
// RegisterWindowMessageA: which names give one number, and which none.
#include "probe.h"

using namespace probe;

namespace {

const char kScratch[] = "Software\\QuorvaneConformanceProbe";

// --- Registry ----------------------------------------------------------------

void Status(const char* what, LONG status) {
    Line("%s -> %ld", what, static_cast<long>(status));
}

// Queries `name` with a buffer of `size` bytes (none for 0xFFFF), writing
// down the status, the type and size handed back and the bytes.
void Query(HKEY key, const char* name, DWORD size, const char* label) {
    BYTE data[64];
    std::memset(data, 0xAA, sizeof data);
    DWORD type = 0xDEAD;
    DWORD length = size == 0xFFFF ? 0 : size;
    LONG status =
        RegQueryValueExA(key, name, nullptr, &type, size == 0xFFFF ? nullptr : data, &length);
    // What a failed query leaves in its type and size is not documented,
    // short of the size that ERROR_MORE_DATA reports.
    if (status != ERROR_SUCCESS && status != ERROR_MORE_DATA) {
        Line("query %s (%s) -> %ld", name != nullptr ? name : "(default)", label,
             static_cast<long>(status));
        return;
    }
    char bytes[3 * 16 + 1] = "";
    if (status == ERROR_SUCCESS && size != 0xFFFF)
        for (DWORD i = 0; i < length && i < 16; ++i)
            std::snprintf(bytes + 3 * i, 4, "%02x ", data[i]);
    Line("query %s (%s) -> %ld type=%lu size=%lu %s", name != nullptr ? name : "(default)", label,
         static_cast<long>(status), static_cast<unsigned long>(type),
         static_cast<unsigned long>(length), bytes);
}

void Registry() {
    HKEY scratch = nullptr, key = nullptr;
    DWORD disposition = 0;
    Status("RegCreateKeyExA(scratch)",
           RegCreateKeyExA(HKEY_CURRENT_USER, kScratch, 0, nullptr, REG_OPTION_NON_VOLATILE,
                           KEY_ALL_ACCESS, nullptr, &scratch, &disposition));
    Line("disposition=%lu", static_cast<unsigned long>(disposition));
    Status("RegCreateKeyExA(Sub\\Deeper)",
           RegCreateKeyExA(scratch, "Sub\\Deeper", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                           &disposition));
    Line("disposition=%lu", static_cast<unsigned long>(disposition));
    RegCloseKey(key);
    Status("RegCreateKeyExA(Sub\\Deeper) again",
           RegCreateKeyExA(scratch, "Sub\\Deeper", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                           &disposition));
    Line("disposition=%lu", static_cast<unsigned long>(disposition));
    RegCloseKey(key);
    Status("RegOpenKeyExA(SUB, any case)", RegOpenKeyExA(scratch, "SUB", 0, KEY_READ, &key));
    RegCloseKey(key);
    key = reinterpret_cast<HKEY>(0x1);
    Status("RegOpenKeyExA(Missing)", RegOpenKeyExA(scratch, "Missing", 0, KEY_READ, &key));
    Line("key after failure=%s", key == nullptr ? "null" : "kept");

    DWORD number = 0x12345678;
    Status("set dword", RegSetValueExA(scratch, "dword", 0, REG_DWORD,
                                       reinterpret_cast<const BYTE*>(&number), 4));
    Status("set sz",
           RegSetValueExA(scratch, "sz", 0, REG_SZ, reinterpret_cast<const BYTE*>("hello"), 6));
    Status("set sz unterminated",
           RegSetValueExA(scratch, "short", 0, REG_SZ, reinterpret_cast<const BYTE*>("abc"), 3));
    const BYTE blob[] = {1, 2, 3, 4, 5};
    Status("set binary", RegSetValueExA(scratch, "binary", 0, REG_BINARY, blob, sizeof blob));
    Status("set empty binary", RegSetValueExA(scratch, "empty", 0, REG_BINARY, blob, 0));
    Status("set default",
           RegSetValueExA(scratch, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>("d"), 2));
    Status("set dword of 2 bytes", RegSetValueExA(scratch, "dword2", 0, REG_DWORD,
                                                  reinterpret_cast<const BYTE*>(&number), 2));
    Status("set with no data", RegSetValueExA(scratch, "nodata", 0, REG_BINARY, nullptr, 4));

    Query(scratch, "dword", 4, "4 bytes");
    Query(scratch, "dword", 8, "8 bytes");
    Query(scratch, "dword", 2, "2 bytes");
    Query(scratch, "dword", 0xFFFF, "no buffer");
    Query(scratch, "DWORD", 4, "any case");
    Query(scratch, "sz", 6, "6 bytes");
    Query(scratch, "sz", 5, "5 bytes");
    Query(scratch, "sz", 0xFFFF, "no buffer");
    Query(scratch, "short", 16, "16 bytes");
    Query(scratch, "binary", 16, "16 bytes");
    Query(scratch, "empty", 16, "16 bytes");
    Query(scratch, nullptr, 16, "16 bytes");
    Query(scratch, "", 16, "empty name");
    Query(scratch, "dword2", 16, "16 bytes");
    Query(scratch, "missing", 16, "16 bytes");
    Query(scratch, "nodata", 16, "16 bytes");

    // Overwritten with another type.
    Status("set dword as sz",
           RegSetValueExA(scratch, "dword", 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 2));
    Query(scratch, "dword", 16, "16 bytes");

    HKEY readOnly = nullptr;
    Status("RegOpenKeyExA(KEY_READ)",
           RegOpenKeyExA(HKEY_CURRENT_USER, kScratch, 0, KEY_READ, &readOnly));
    Status("set through KEY_READ", RegSetValueExA(readOnly, "dword", 0, REG_DWORD,
                                                  reinterpret_cast<const BYTE*>(&number), 4));
    Query(readOnly, "binary", 16, "through KEY_READ");
    Status("RegCloseKey(KEY_READ)", RegCloseKey(readOnly));
    Status("RegCloseKey again", RegCloseKey(readOnly));
    Status("query a closed key",
           RegQueryValueExA(readOnly, "dword", nullptr, nullptr, nullptr, nullptr));
    Status("RegCloseKey(null)", RegCloseKey(nullptr));
    Status("RegCloseKey(scratch)", RegCloseKey(scratch));
}

// --- GDI -----------------------------------------------------------------------

const char* Kind(HGDIOBJ object, HGDIOBJ known, const char* name) {
    if (object == nullptr) return "null";
    return object == known ? name : "{other}";
}

void Gdi() {
    HWND a = Make("A", WS_POPUP, nullptr, 0, 0, 20, 20);
    HDC screen = GetDC(a);
    Line("GetDC(A)=%s", screen != nullptr ? "yes" : "no");
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ blackPen = GetStockObject(BLACK_PEN);
    HGDIOBJ whiteBrush = GetStockObject(WHITE_BRUSH);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 8, 8);
    HBITMAP other = CreateCompatibleBitmap(screen, 4, 4);
    Line("stock pen=%s", blackPen != nullptr ? "yes" : "no");
    Line("GetStockObject(99)=%s", GetStockObject(99) != nullptr ? "yes" : "null");
    Line("SelectObject(dc, pen) -> %s", Kind(SelectObject(dc, pen), blackPen, "BLACK_PEN"));
    Line("SelectObject(dc, brush) -> %s", Kind(SelectObject(dc, brush), whiteBrush, "WHITE_BRUSH"));
    HGDIOBJ first = SelectObject(dc, bitmap);
    Line("SelectObject(dc, bitmap) -> %s", first != nullptr ? "{default}" : "null");
    HDC dc2 = CreateCompatibleDC(screen);
    Line("SelectObject(dc2, bitmap in dc) -> %s",
         SelectObject(dc2, bitmap) != nullptr ? "{taken}" : "null");
    Line("SelectObject(dc, other) -> %s", Kind(SelectObject(dc, other), bitmap, "bitmap"));
    Line("SelectObject(dc, bitmap) -> %s", Kind(SelectObject(dc, bitmap), other, "other"));
    Line("SelectObject(dc, pen) again -> %s", Kind(SelectObject(dc, pen), pen, "pen"));

    RECT all{0, 0, 8, 8};
    FillRect(dc, &all, brush);
    Line("GetPixel(1,1)=%06lx", static_cast<unsigned long>(GetPixel(dc, 1, 1)));
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, 7, 0);
    Line("GetPixel(3,0) after LineTo=%06lx", static_cast<unsigned long>(GetPixel(dc, 3, 0)));
    Line("GetPixel(8,8)=%lx", static_cast<unsigned long>(GetPixel(dc, 8, 8)));
    Line("GetPixel(-1,0)=%lx", static_cast<unsigned long>(GetPixel(dc, -1, 0)));
    POINT previous{-1, -1};
    MoveToEx(dc, 2, 3, &previous);
    Line("MoveToEx previous=%ld,%ld", previous.x, previous.y);
    HDC copy = CreateCompatibleDC(screen);
    HBITMAP target = CreateCompatibleBitmap(screen, 8, 8);
    HGDIOBJ copyFirst = SelectObject(copy, target);
    Result("BitBlt", BitBlt(copy, 0, 0, 8, 8, dc, 0, 0, SRCCOPY));
    Line("GetPixel(copy 1,1)=%06lx", static_cast<unsigned long>(GetPixel(copy, 1, 1)));
    SelectObject(copy, copyFirst);
    DeleteObject(target);
    DeleteDC(copy);

    // Deleting what is selected, stock objects, and handles already gone.
    Before();
    Result("DeleteObject(stock pen)", DeleteObject(blackPen));
    Before();
    Result("DeleteObject(null)", DeleteObject(nullptr));
    Line("SelectObject(dc, first bitmap) -> %s", Kind(SelectObject(dc, first), bitmap, "bitmap"));
    Result("DeleteObject(bitmap)", DeleteObject(bitmap));
    Before();
    Result("DeleteObject(bitmap) again", DeleteObject(bitmap));
    Line("SelectObject(dc, deleted bitmap) -> %s",
         SelectObject(dc, bitmap) != nullptr ? "{other}" : "null");
    Line("SelectObject(dc, stock pen) -> %s", Kind(SelectObject(dc, blackPen), pen, "pen"));
    Result("DeleteObject(pen)", DeleteObject(pen));
    Line("SelectObject(dc, brush still selected) -> %s",
         Kind(SelectObject(dc, whiteBrush), brush, "brush"));
    Result("DeleteObject(brush)", DeleteObject(brush));
    Result("DeleteObject(other)", DeleteObject(other));
    Result("DeleteDC(dc2)", DeleteDC(dc2));
    Result("DeleteDC(dc)", DeleteDC(dc));
    Before();
    Result("DeleteDC(dc) again", DeleteDC(dc));
    Before();
    Result("SelectObject(deleted dc)", SelectObject(dc, whiteBrush) != nullptr);
    Result("ReleaseDC(A, dc of A)", ReleaseDC(a, screen));
    DestroyWindow(a);
}

}  // namespace

namespace {

// The numbers differ between systems; what is written is whether a name
// gives one in the registered range, and which names share it.
void RegisteredMessages() {
    UINT created = RegisterWindowMessageA("TaskbarCreated");
    Line("TaskbarCreated in 0xC000-0xFFFF: %d", created >= 0xC000 && created <= 0xFFFF);
    for (const char* name :
         {"taskbarcreated", "TASKBARCREATED", "TaskbarCreated ", "TaskbarCreate"})
        Line("\"%s\" the same: %d", name, RegisterWindowMessageA(name) == created);
    UINT other = RegisterWindowMessageA("QuorvaneConformanceProbe");
    Line("another name: in range %d, the same %d", other >= 0xC000 && other <= 0xFFFF,
         other == created);
    char name[300];
    for (size_t length : {size_t{0}, size_t{255}, size_t{256}, size_t{299}}) {
        std::memset(name, 'q', length);
        name[length] = '\0';
        Line("%zu bytes: %s", length, RegisterWindowMessageA(name) != 0 ? "a number" : "0");
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    if (!RegisterProbeClass(instance)) return 1;
    Case("registry");
    Registry();
    Case("gdi");
    Gdi();
    Case("registered messages");
    RegisteredMessages();
    return 0;
}
