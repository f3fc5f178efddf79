// What a scaled screen is shown of the program's windows: the face enlarged
// pixel for pixel, and the popup menu and the version dialog enlarged with
// their texts drawn again at the enlarged size - everything but the texts is
// the picture at 1 enlarged exactly, and the texts have detail finer than
// the program's pixels.
#include <filesystem>

#include "dialog/dialog_fixture.h"
#include "display/scale.h"
#include "support/face_fixture.h"

namespace {

const std::string kPictures = QUORVANE_BINARY_DIR "/tests/dialog/scaled";

struct Picture {
    int width, height;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

Picture Enlarged(const std::vector<uint32_t>& pixels, int width, int height, int factor) {
    Picture out{width * factor, height * factor, {}};
    port::display::EnlargePixels(pixels.data(), width, height, factor, out.pixels);
    return out;
}

// Compares a scaled picture with the enlarged one outside the boxes (in the
// window's own pixels) where texts are; counts, inside them, the factor x
// factor squares that are not one colour.
struct Comparison {
    int differentOutside = 0;
    int mixedInside = 0;
};
Comparison Compare(const Picture& scaled, const Picture& enlarged, int factor, const std::vector<RECT>& texts) {
    Comparison c;
    auto inText = [&](int x, int y) {
        for (const RECT& r : texts)
            if (x >= r.left * factor && x < r.right * factor && y >= r.top * factor && y < r.bottom * factor) return true;
        return false;
    };
    for (int y = 0; y < scaled.height; ++y)
        for (int x = 0; x < scaled.width; ++x)
            if (!inText(x, y) && scaled.At(x, y) != enlarged.At(x, y)) ++c.differentOutside;
    for (int y = 0; y + factor <= scaled.height; y += factor)
        for (int x = 0; x + factor <= scaled.width; x += factor) {
            if (!inText(x, y)) continue;
            bool same = true;
            for (int d = 0; d < factor * factor && same; ++d) same = scaled.At(x + d % factor, y + d / factor) == scaled.At(x, y);
            c.mixedInside += same ? 0 : 1;
        }
    return c;
}

void Save(const Picture& p, const std::string& name) {
    std::filesystem::create_directories(kPictures);
    port::testing::WriteBmp(kPictures + "/" + name + ".bmp", p.pixels, p.width, p.height);
}

class ScaledPictureTest : public support::DialogTest {};

TEST_F(ScaledPictureTest, TheFaceIsEnlargedPixelForPixelAtEachFactor) {
    Run();
    std::vector<uint32_t> face = port::testing::WindowPixels(g_hWnd);
    ASSERT_EQ(face.size(), 2500u);
    for (int factor : {1, 2, 3}) {
        SCOPED_TRACE(factor);
        EXPECT_EQ(port::testing::ScaledWindowPixels(g_hWnd, factor), Enlarged(face, 50, 50, factor).pixels);
    }
    EXPECT_TRUE(port::testing::ScaledWindowPixels(nullptr, 2).empty());
}

TEST_F(ScaledPictureTest, TheMenuKeepsItsPictureAndGetsSharpTexts) {
    Run();
    bool looked = false;
    port::testing::SetIdleHook([&] {
        auto menu = port::testing::OpenPopupMenu();
        if (!menu) return;
        if (!looked) {
            looked = true;
            int width = menu->rect.right - menu->rect.left, height = menu->rect.bottom - menu->rect.top;
            std::vector<uint32_t> plain = port::testing::WindowPixels(menu->window);
            // The labels' boxes: each item right of the check-mark gutter.
            std::vector<RECT> texts;
            for (const auto& item : menu->items)
                if (!item.separator)
                    texts.push_back(RECT{item.rect.left - menu->rect.left + 18, item.rect.top - menu->rect.top,
                                         item.rect.right - menu->rect.left, item.rect.bottom - menu->rect.top});
            for (int factor : {2, 3}) {
                SCOPED_TRACE(factor);
                Picture scaled{width * factor, height * factor, port::testing::ScaledWindowPixels(menu->window, factor)};
                ASSERT_EQ(scaled.pixels.size(), static_cast<size_t>(width * height * factor * factor));
                Save(scaled, "menu-x" + std::to_string(factor));
                Comparison c = Compare(scaled, Enlarged(plain, width, height, factor), factor, texts);
                EXPECT_EQ(c.differentOutside, 0);
                EXPECT_GT(c.mixedInside, 40);
            }
            // The program's own view is untouched.
            EXPECT_EQ(port::testing::WindowPixels(menu->window), plain);
        }
        port::testing::KeyDown(VK_ESCAPE);
        port::testing::KeyUp(VK_ESCAPE);
    });
    port::testing::NotifyIconMouse(g_hWnd, 1, WM_RBUTTONUP);
    Run();
    port::testing::SetIdleHook(nullptr);
    EXPECT_TRUE(looked);
}

TEST_F(ScaledPictureTest, TheDialogKeepsItsPictureAndGetsSharpTexts) {
    Script({[&](HWND dialog) {
        ASSERT_NE(dialog, nullptr);
        RECT client;
        GetClientRect(dialog, &client);
        int width = client.right, height = client.bottom;
        std::vector<uint32_t> plain = port::testing::WindowPixels(dialog);
        std::vector<RECT> texts;
        for (const auto& control : port::testing::DialogControls(dialog)) {
            // A button's label lies inside its edges and focus ring.
            int inset = control.className == "Button" ? 4 : 0;
            texts.push_back(RECT{control.rect.left + inset, control.rect.top + inset, control.rect.right - inset,
                                 control.rect.bottom - inset});
        }
        Picture scaled{width * 2, height * 2, port::testing::ScaledWindowPixels(dialog, 2)};
        ASSERT_EQ(scaled.pixels.size(), static_cast<size_t>(width * height * 4));
        Save(scaled, "dialog-x2");
        Comparison c = Compare(scaled, Enlarged(plain, width, height, 2), 2, texts);
        EXPECT_EQ(c.differentOutside, 0);
        EXPECT_GT(c.mixedInside, 100);
        EXPECT_EQ(port::testing::WindowPixels(dialog), plain);
        Press(VK_RETURN);
    }});
    EXPECT_EQ(SendMessageA(g_hWnd, WM_COMMAND, IDM_VERSION, 0), 0);
    port::testing::SetIdleHook(nullptr);
}

}  // namespace
