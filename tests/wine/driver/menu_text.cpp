// Whether the open popup menu shows given labels: another process cannot
// read the menu object, so each label is drawn here as the platform draws
// menu items (its menu font, menu colours) and looked for on the screen.
// Only the rows above the baseline are compared, so that an accelerator's
// underline, shown or not, does not count.
#include <vector>

#include "driver.h"

namespace driver {

namespace {

// A label drawn in the menu's font and colours, cut to its ink above the
// baseline: `pixels` is width x height, top row first.
struct Drawn {
    int width = 0, height = 0;
    std::vector<DWORD> pixels;
};

Drawn DrawLabel(const char* label) {
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof(metrics);
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
    const int kWidth = 400, kHeight = 40;
    void* bits = nullptr;
    HDC screen = GetDC(NULL);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP dib = CreatePictureDib(screen, kWidth, kHeight, &bits);
    HGDIOBJ oldBitmap = SelectObject(memory, dib);
    HFONT font = CreateFontIndirectW(&metrics.lfMenuFont);
    HGDIOBJ oldFont = SelectObject(memory, font);
    RECT all = {0, 0, kWidth, kHeight};
    HBRUSH background = CreateSolidBrush(GetSysColor(COLOR_MENU));
    FillRect(memory, &all, background);
    DeleteObject(background);
    SetBkMode(memory, TRANSPARENT);
    SetTextColor(memory, GetSysColor(COLOR_MENUTEXT));
    TEXTMETRICW tm = {};
    GetTextMetricsW(memory, &tm);
    RECT box = {4, 4, kWidth, kHeight};
    DrawTextA(memory, label, -1, &box, DT_SINGLELINE | DT_LEFT | DT_TOP | DT_HIDEPREFIX);
    GdiFlush();
    const DWORD* in = static_cast<const DWORD*>(bits);
    DWORD paper = in[0] & 0x00FFFFFF;
    int left = kWidth, right = -1, top = kHeight, bottom = 4 + tm.tmAscent;
    for (int y = 4; y < bottom; ++y)
        for (int x = 0; x < kWidth; ++x)
            if ((in[y * kWidth + x] & 0x00FFFFFF) != paper) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y);
            }
    Drawn out;
    if (right >= left) {
        out.width = right - left + 1;
        out.height = bottom - top;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x <= right; ++x)
                out.pixels.push_back(in[y * kWidth + x] & 0x00FFFFFF);
    }
    SelectObject(memory, oldFont);
    DeleteObject(font);
    SelectObject(memory, oldBitmap);
    DeleteObject(dib);
    DeleteDC(memory);
    ReleaseDC(NULL, screen);
    return out;
}

bool Shows(const std::vector<DWORD>& screen, int width, int height, const Drawn& label) {
    if (label.width == 0 || label.width > width || label.height > height) return false;
    for (int y = 0; y + label.height <= height; ++y)
        for (int x = 0; x + label.width <= width; ++x) {
            bool same = true;
            for (int r = 0; r < label.height && same; ++r)
                for (int c = 0; c < label.width && same; ++c)
                    same = screen[(y + r) * width + x + c] == label.pixels[r * label.width + c];
            if (same) return true;
        }
    return false;
}

}  // namespace

int MenuTexts(char** argv) {
    HWND menu = FindPopupMenu();
    if (menu == NULL) return 1;
    RECT rc;
    GetWindowRect(menu, &rc);
    int width = rc.right - rc.left, height = rc.bottom - rc.top;
    std::vector<DWORD> screen;
    if (!CopyFromScreen(rc.left, rc.top, width, height, &screen)) return 1;
    for (int i = 0; argv[i] != NULL; ++i) {
        char key[32];
        wsprintfA(key, "label%d", i + 1);
        Print(key, "%d", Shows(screen, width, height, DrawLabel(argv[i])) ? 1 : 0);
    }
    return 0;
}

}  // namespace driver
