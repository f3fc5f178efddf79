// DialogBoxParamA as a platform call: the window made from the template, the
// default processing behind the dialog procedure, the push button, the
// control look-ups, and the picture of the whole dialog.
#include "dialog/dialog_fixture.h"
#include "support/filling_window.h"
#include "text/text.h"
#include "user/input.h"

namespace {

using port::testing::DescribeDialog;
using port::testing::DialogControls;
using support::DialogTest;

RECT Pixels(int baseX, int baseY, int x, int y, int cx, int cy) {
    port::text::Metrics m;
    m.dialogBaseX = baseX;
    m.dialogBaseY = baseY;
    int left = port::text::DialogUnitsToPixelsX(m, x), top = port::text::DialogUnitsToPixelsY(m, y);
    return RECT{left, top, left + port::text::DialogUnitsToPixelsX(m, cx),
                top + port::text::DialogUnitsToPixelsY(m, cy)};
}

void ExpectRect(const RECT& got, const RECT& want) {
    EXPECT_EQ(got.left, want.left);
    EXPECT_EQ(got.top, want.top);
    EXPECT_EQ(got.right, want.right);
    EXPECT_EQ(got.bottom, want.bottom);
}

TEST_F(DialogTest, SizesComeFromTheTemplatesFontAndTheFrameFromTheStyle) {
    port::text::Metrics font = port::text::Font(u"ＭＳ Ｐゴシック", 9).GetMetrics();
    ASSERT_GT(font.dialogBaseX, 0) << "no Japanese gothic face is installed";
    Script({[&](HWND dialog) {
        auto info = DescribeDialog(dialog);
        EXPECT_TRUE(info.fontLoaded);
        EXPECT_EQ(info.baseUnitX, font.dialogBaseX);
        EXPECT_EQ(info.baseUnitY, font.dialogBaseY);
        RECT client = Pixels(info.baseUnitX, info.baseUnitY, 0, 0, 187, 59);
        EXPECT_EQ(info.client.right - info.client.left, client.right);
        EXPECT_EQ(info.client.bottom - info.client.top, client.bottom);
        RECT window = info.client;
        AdjustWindowRect(&window, static_cast<DWORD>(GetWindowLongA(dialog, GWL_STYLE)), FALSE);
        ExpectRect(info.window, window);
        ExpectRect(support::WindowRect(dialog), window);
        RECT inside{};
        GetClientRect(dialog, &inside);
        EXPECT_EQ(inside.right, client.right);

        struct Want {
            int id, x, y, cx, cy;
        } wants[] = {{IDOK, 130, 35, 50, 14},
                     {IDC_APPNAME, 10, 10, 160, 8},
                     {IDC_COPYRIGHT, 10, 25, 140, 8}};
        for (const Want& w : wants) {
            SCOPED_TRACE(w.id);
            ExpectRect(Control(dialog, w.id).rect,
                       Pixels(info.baseUnitX, info.baseUnitY, w.x, w.y, w.cx, w.cy));
        }
        // An owned window stays in front of its owner, topmost as it is.
        EXPECT_EQ(port::user::TopLevelWindows().front(), dialog);
        Press(VK_RETURN);
    }});
    EXPECT_EQ(OpenVersionDialog(), 1);
}

TEST_F(DialogTest, WithoutAnOwnerTheDialogSitsAtTheScreenOrigin) {
    Script({[](HWND dialog) {
        auto info = DescribeDialog(dialog);
        EXPECT_EQ(info.owner, nullptr);
        EXPECT_EQ(info.window.left, 0);
        EXPECT_EQ(info.window.top, 0);
        EXPECT_TRUE(IsWindowEnabled(g_hWnd));
        Press(VK_RETURN);
    }});
    EXPECT_EQ(
        DialogBoxParamA(g_hInst, MAKEINTRESOURCEA(IDD_VERSION), nullptr, support::RecordingProc, 0),
        1);
}

INT_PTR CALLBACK InitParamProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        EXPECT_EQ(lParam, 1234);
        EXPECT_EQ(reinterpret_cast<HWND>(wParam),
                  GetDlgItem(hDlg, IDOK));  // where the focus will go
    }
    return support::RecordingProc(hDlg, message, wParam, lParam);
}

TEST_F(DialogTest, InitialisationGetsTheParameterAndTheFirstTabStop) {
    Script({[](HWND) { Press(VK_RETURN); }});
    EXPECT_EQ(OpenVersionDialog(InitParamProc, 1234), 1);
    ASSERT_FALSE(support::g_seen.empty());
    EXPECT_TRUE(support::SawMessage(WM_INITDIALOG));
}

// Leaves WM_CLOSE to default processing, and ends on Cancel with 9.
INT_PTR CALLBACK CancelProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
    support::g_seen.push_back(support::Seen{message, wParam, lParam});
    if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) EndDialog(hDlg, 9);
    return message == WM_INITDIALOG;
}

TEST_F(DialogTest, CloseWithoutAHandlerBecomesCancel) {
    Script({[](HWND dialog) { port::testing::ClickDialogCloseButton(dialog); }});
    EXPECT_EQ(OpenVersionDialog(CancelProc), 9);
    std::vector<UINT> order;
    for (const auto& s : support::g_seen)
        if (s.message == WM_SYSCOMMAND || s.message == WM_CLOSE || s.message == WM_COMMAND)
            order.push_back(s.message);
    EXPECT_EQ(order, (std::vector<UINT>{WM_SYSCOMMAND, WM_CLOSE, WM_COMMAND}));
    EXPECT_EQ(port::testing::LiveWindows(), 1u);
}

INT_PTR CALLBACK EndAtOnceProc(HWND hDlg, UINT message, WPARAM, LPARAM) {
    if (message == WM_INITDIALOG) EndDialog(hDlg, 42);
    return TRUE;
}

TEST_F(DialogTest, EndingDuringInitialisationShowsNothing) {
    Script({});
    EXPECT_EQ(OpenVersionDialog(EndAtOnceProc), 42);
    EXPECT_EQ(StepsRun(), 0u);
    EXPECT_TRUE(IsWindowEnabled(g_hWnd));
    EXPECT_EQ(port::testing::LiveWindows(), 1u);
}

TEST_F(DialogTest, APressReleasedOffTheButtonDoesNotClick) {
    POINT middle{}, away{};
    std::vector<uint32_t> released;
    Script({[&](HWND dialog) {
                int w = 0, h = 0;
                released = port::testing::DialogPicture(dialog, &w, &h);
                HWND ok = GetDlgItem(dialog, IDOK);
                RECT r = support::WindowRect(ok);
                middle = POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
                away = POINT{r.left - 30, r.top - 20};
                port::testing::MouseMoveTo(middle.x, middle.y);
                port::testing::MouseDown(0);
            },
            [&](HWND dialog) {
                EXPECT_EQ(GetCapture(), GetDlgItem(dialog, IDOK));
                int w = 0, h = 0;
                EXPECT_NE(port::testing::DialogPicture(dialog, &w, &h),
                          released);  // drawn pushed in
                port::testing::MouseMoveTo(away.x, away.y);
                port::testing::MouseUp(0);
            },
            [&](HWND dialog) {
                EXPECT_EQ(GetCapture(), nullptr);
                EXPECT_FALSE(support::SawCommand(IDOK));
                int w = 0, h = 0;
                EXPECT_EQ(port::testing::DialogPicture(dialog, &w, &h), released);
                Press(VK_RETURN);
            }});
    EXPECT_EQ(OpenVersionDialog(), 1);
    EXPECT_EQ(StepsRun(), 3u);
}

TEST_F(DialogTest, TabKeepsTheFocusOnTheOnlyTabStop) {
    Script({[](HWND) {
                port::testing::KeyDown(VK_SHIFT);
                Press(VK_TAB);
                port::testing::KeyUp(VK_SHIFT);
                Press(VK_TAB);
                Press(VK_TAB);
            },
            [](HWND dialog) {
                EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDOK));
                // A click on a static text leaves the focus where it was.
                port::testing::ClickDialogControl(dialog, IDC_APPNAME);
            },
            [](HWND dialog) {
                EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDOK));
                EXPECT_TRUE(IsWindow(dialog));
                Press(VK_RETURN);
            }});
    EXPECT_EQ(OpenVersionDialog(), 1);
    EXPECT_EQ(StepsRun(), 3u);
}

TEST_F(DialogTest, ControlLookUpsAndBoundedTexts) {
    Script({[](HWND dialog) {
        char text[8] = "xxxxxxx";
        EXPECT_EQ(GetDlgItemTextA(dialog, IDC_APPNAME, text, sizeof text), 7u);
        EXPECT_STREQ(text, "Quorvan");
        char none[4] = "xyz";
        EXPECT_EQ(GetDlgItemTextA(dialog, 4242, none, sizeof none), 0u);
        EXPECT_STREQ(none, "");
        char untouched[2] = "q";
        EXPECT_EQ(GetDlgItemTextA(dialog, IDC_APPNAME, untouched, 0), 0u);
        EXPECT_STREQ(untouched, "q");
        EXPECT_EQ(GetDlgItem(dialog, 4242), nullptr);
        EXPECT_EQ(GetDlgItem(nullptr, IDOK), nullptr);
        EXPECT_EQ(GetDlgItem(g_hWnd, IDOK), nullptr);
        EXPECT_FALSE(EndDialog(g_hWnd, 5));
        EXPECT_FALSE(EndDialog(GetDlgItem(dialog, IDOK), 5));  // a control is not the dialog
        Press(VK_RETURN);
    }});
    EXPECT_EQ(OpenVersionDialog(), 1);
}

TEST_F(DialogTest, ChangedTextsAreRepainted) {
    std::vector<uint32_t> before;
    auto picture = [](HWND dialog) {
        int w = 0, h = 0;
        return port::testing::DialogPicture(dialog, &w, &h);
    };
    Script({[&](HWND dialog) {
                before = picture(dialog);
                EXPECT_FALSE(GetUpdateRect(dialog, nullptr, FALSE));
                SetWindowTextA(GetDlgItem(dialog, IDC_COPYRIGHT), "Another line");
                EXPECT_TRUE(GetUpdateRect(dialog, nullptr, FALSE));
            },
            [&](HWND dialog) {
                EXPECT_FALSE(GetUpdateRect(dialog, nullptr, FALSE));
                auto after = picture(dialog);
                EXPECT_NE(after, before);
                before = after;
                SetWindowTextA(dialog, "Caption");  // the frame's caption
                EXPECT_NE(picture(dialog), before);
                Press(VK_RETURN);
            }});
    EXPECT_EQ(OpenVersionDialog(), 1);
    EXPECT_EQ(StepsRun(), 2u);
}

// Counts the pixels of a colour in a rectangle of the picture.
int Count(const std::vector<uint32_t>& picture, int width, const RECT& r, uint32_t colour) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            n += picture[static_cast<size_t>(y) * width + x] == colour;
    return n;
}

TEST_F(DialogTest, ThePictureOfTheWholeDialog) {
    constexpr uint32_t kFace = 0xD4D0C8, kBlack = 0x000000, kWhite = 0xFFFFFF;
    Script({[&](HWND dialog) {
        int width = 0, height = 0;
        auto picture = port::testing::DialogPicture(dialog, &width, &height);
        ASSERT_TRUE(port::testing::WriteBmp(QUORVANE_BINARY_DIR "/tests/dialog/version_dialog.bmp",
                                            picture, width, height));
        auto info = DescribeDialog(dialog);
        ASSERT_EQ(width, info.window.right - info.window.left);
        ASSERT_EQ(height, info.window.bottom - info.window.top);
        int left = info.client.left - info.window.left, top = info.client.top - info.window.top;

        // The client area inside the frame is the window's own pixels.
        auto client = port::testing::WindowPixels(dialog);
        int cw = info.client.right - info.client.left;
        for (size_t i = 0; i < client.size(); ++i)
            ASSERT_EQ(picture[(top + i / cw) * width + left + i % cw], client[i]) << i;

        // The caption band: a gradient, dark blue on the left while active,
        // with white caption text.
        RECT band{left, left, width - left, top - 1};
        EXPECT_EQ(picture[static_cast<size_t>(band.top) * width + band.left], 0x0A246Au);
        EXPECT_GT(
            Count(picture, width, RECT{band.left, band.top, band.left + 100, band.bottom}, kWhite),
            20);
        // The close box at its right end, with its black cross.
        RECT close = RECT{width - left - 18, left + 2, width - left - 2, left + 16};
        EXPECT_GT(Count(picture, width, close, kBlack), 10);

        // Black text in both static texts, on the button face.
        for (int id : {IDC_APPNAME, IDC_COPYRIGHT}) {
            RECT r = Control(dialog, id).rect;
            RECT inPicture{r.left + left, r.top + top, r.right + left, r.bottom + top};
            EXPECT_GT(Count(picture, width, inPicture, kBlack), 40) << id;
            EXPECT_GT(Count(picture, width, inPicture, kFace), 100) << id;
        }
        // The OK button: its default outline all round in black, a dotted
        // focus rectangle, and its label.
        RECT ok = Control(dialog, IDOK).rect;
        for (int x = ok.left; x < ok.right; ++x) {
            EXPECT_EQ(client[ok.top * cw + x], kBlack);
            EXPECT_EQ(client[(ok.bottom - 1) * cw + x], kBlack);
        }
        EXPECT_EQ(client[(ok.top + 1) * cw + ok.left + 1],
                  kWhite);  // raised: lit from the top left
        EXPECT_EQ(client[(ok.top + 4) * cw + ok.left + 4], kBlack);  // the focus ring's corner dot
        EXPECT_EQ(client[(ok.top + 4) * cw + ok.left + 5], kFace);
        RECT label{ok.left + 8, ok.top + 5, ok.right - 8, ok.bottom - 5};
        EXPECT_GT(Count(client, cw, label, kBlack), 15);
        // Elsewhere the client is the plain face colour.
        EXPECT_EQ(client[(info.client.bottom - info.client.top - 2) * cw + 2], kFace);
        Press(VK_RETURN);
    }});
    EXPECT_EQ(OpenVersionDialog(), 1);
}

// A child window of the program's own class, made in the dialog, draws
// itself: every picture of the dialog shows it at its place, and nothing
// else of the dialog changes, before it or after it goes.
TEST_F(DialogTest, AChildOfTheProgramsOwnClassShowsInEveryPictureOfTheDialog) {
    constexpr RECT kPlace{4, 4, 14, 12};
    struct Pictures {
        std::vector<uint32_t> client, whole, scaled;
        int width = 0;
    };
    auto take = [](HWND dialog) {
        Pictures p;
        int height = 0;
        p.client = port::testing::WindowPixels(dialog);
        p.whole = port::testing::DialogPicture(dialog, &p.width, &height);
        p.scaled = port::testing::ScaledWindowPixels(dialog, 2);
        return p;
    };
    Pictures before;
    HWND child = nullptr;
    int cw = 0, left = 0, top = 0;
    Script(
        {[&](HWND dialog) {
             before = take(dialog);
             auto info = DescribeDialog(dialog);
             cw = info.client.right - info.client.left;
             left = info.client.left - info.window.left;
             top = info.client.top - info.window.top;
             child =
                 support::MakeFillingWindow(WS_CHILD | WS_VISIBLE, dialog, kPlace.left, kPlace.top,
                                            kPlace.right - kPlace.left, kPlace.bottom - kPlace.top);
             ASSERT_NE(child, nullptr);
         },
         [&](HWND dialog) {
             Pictures after = take(dialog);
             ASSERT_EQ(after.client.size(), before.client.size());
             for (size_t i = 0; i < after.client.size(); ++i) {
                 int x = static_cast<int>(i) % cw, y = static_cast<int>(i) / cw;
                 bool inChild =
                     x >= kPlace.left && x < kPlace.right && y >= kPlace.top && y < kPlace.bottom;
                 ASSERT_EQ(after.client[i], inChild ? support::kFilledChildPixel : before.client[i])
                     << x << "," << y;
                 ASSERT_EQ(after.whole[static_cast<size_t>(y + top) * after.width + x + left],
                           after.client[i]);
                 ASSERT_EQ(
                     after.scaled[static_cast<size_t>(2 * y + 1) * 2 * cw + 2 * x + 1],
                     inChild ? support::kFilledChildPixel
                             : before.scaled[static_cast<size_t>(2 * y + 1) * 2 * cw + 2 * x + 1]);
             }
             DestroyWindow(child);
         },
         [&](HWND dialog) {
             Pictures gone = take(dialog);
             EXPECT_EQ(gone.client, before.client);
             EXPECT_EQ(gone.whole, before.whole);
             EXPECT_EQ(gone.scaled, before.scaled);
             Press(VK_RETURN);
         }});
    EXPECT_EQ(OpenVersionDialog(), 1);
    EXPECT_EQ(StepsRun(), 3u);
}

}  // namespace
