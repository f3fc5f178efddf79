// The version dialog in the running program: what it shows, who owns it,
// how it closes and what the clock does meanwhile.
#include <algorithm>

#include "dialog/dialog_fixture.h"
#include "text/text.h"

namespace {

using port::testing::OpenDialog;
using support::DialogTest;
using support::Step;

// The text the dialog shows once it is initialised, compared byte for byte, so the two spaces
// after the name count. Being an array rather than a pointer, it lets sizeof give its length plus
// the terminator.
const char kVersionLine[] = "Quorvane  Ver.1.00 (Build no.01)";
const char kCopyright[] = "Copyright (C) 2026 Tessamor";

// The whole life of the dialog passes inside the one SendMessageA call: the scripted step runs
// while that call is still waiting in the modal loop, and the checks below it see the state after
// closing.
TEST_F(DialogTest, TheMenuCommandShowsTheVersionDialogOverTheDisabledClock) {
    RECT clock = support::WindowRect(g_hWnd);
    HWND seen = nullptr;
    Script({[&](HWND dialog) {
        seen = dialog;
        ASSERT_NE(dialog, nullptr);
        auto info = port::testing::DescribeDialog(dialog);
        EXPECT_EQ(info.owner, g_hWnd);
        EXPECT_EQ(info.caption, "ﾊﾞｰｼﾞｮﾝ情報");
        EXPECT_TRUE(info.visible);
        EXPECT_TRUE(info.active);
        // No DS_CENTER, no DS_ABSALIGN: the client area's (0, 0) is the
        // clock's top-left, moved back onto the desktop where the dialog would
        // stick out (the clock's default place is near the bottom-right corner).
        LONG width = info.window.right - info.window.left;
        LONG height = info.window.bottom - info.window.top;
        // The second operand wins when the clock is nearer to the edge than the dialog is wide.
        // With a desktop ending at 1000 and a dialog 300 wide, a clock at 900 would give min(900,
        // 700) = 700.
        EXPECT_EQ(info.window.left, std::min(clock.left, support::kDesktop.right - width));
        EXPECT_EQ(info.window.top, std::min(clock.top, support::kDesktop.bottom - height));
        EXPECT_FALSE(IsWindowEnabled(g_hWnd));

        auto controls = port::testing::DialogControls(dialog);
        ASSERT_EQ(controls.size(), 3u);
        EXPECT_EQ(controls[0].id, IDOK);
        EXPECT_EQ(controls[0].className, "Button");
        EXPECT_EQ(controls[0].text, "OK");
        EXPECT_TRUE(controls[0].focused);
        EXPECT_TRUE(controls[0].isDefault);
        EXPECT_EQ(GetFocus(), controls[0].hwnd);
        EXPECT_EQ(controls[1].id, IDC_APPNAME);
        EXPECT_EQ(controls[1].className, "Static");
        EXPECT_EQ(controls[1].text, kVersionLine);
        EXPECT_EQ(controls[2].id, IDC_COPYRIGHT);
        EXPECT_EQ(controls[2].text, kCopyright);
        for (const auto& c : controls) EXPECT_TRUE(c.visible) << c.id;
        EXPECT_FALSE(controls[1].focused || controls[2].focused);

        // GetDlgItemTextA returns the characters copied without the terminator: 32 for this line,
        // whose array takes 33 bytes. The buffer has to be larger than that, or the text would
        // come back cut.
        char buffer[80];
        EXPECT_EQ(GetDlgItemTextA(dialog, IDC_APPNAME, buffer, sizeof buffer),
                  sizeof kVersionLine - 1);
        EXPECT_STREQ(buffer, kVersionLine);
        // The last step has to close the dialog. If it stayed open, the next idle moment would
        // find the script spent, record a failure and end the dialog with kStuck.
        Press(VK_RETURN);
    }});
    EXPECT_EQ(SendMessageA(g_hWnd, WM_COMMAND, IDM_VERSION, 0), 0);
    // This test opens the dialog through the menu command and not through OpenVersionDialog, so it
    // takes the hook away itself. Left in place, the spent script would report a failure when
    // Run() below goes idle.
    port::testing::SetIdleHook(nullptr);
    EXPECT_EQ(StepsRun(), 1u);
    EXPECT_EQ(OpenDialog(), nullptr);
    EXPECT_FALSE(IsWindow(seen));
    EXPECT_TRUE(IsWindowEnabled(g_hWnd));
    EXPECT_EQ(GetForegroundWindow(), g_hWnd);
    EXPECT_EQ(port::testing::LiveWindows(), 1u);
    EXPECT_TRUE(Run());  // the program goes on
}

// Each case is checked twice: by the result, where 1 tells a proper close from kStuck, and by the
// message that reached the procedure, which tells the button's route from the window's.
TEST_F(DialogTest, EachWayOfClosingGivesOne) {
    struct Case {
        const char* name;
        Step close;
        UINT arrivesAs;  // WM_COMMAND for IDOK, or WM_CLOSE
    } cases[] = {
        {"Enter", [](HWND) { Press(VK_RETURN); }, WM_COMMAND},
        {"a click on OK", [](HWND d) { EXPECT_TRUE(port::testing::ClickDialogControl(d, IDOK)); },
         WM_COMMAND},
        {"Space on OK", [](HWND) { Press(VK_SPACE); }, WM_COMMAND},
        {"the close button", [](HWND d) { EXPECT_TRUE(port::testing::ClickDialogCloseButton(d)); },
         WM_CLOSE},
        {"Alt+F4",
         [](HWND) {
             // Alt has to be held around the whole F4 press, so it can't go through Press, which
             // releases its key at once.
             port::testing::KeyDown(VK_MENU);
             Press(VK_F4);
             port::testing::KeyUp(VK_MENU);
         },
         WM_CLOSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The record outlives a dialog. Without clearing it, the IDOK left by the Enter case would
        // satisfy the check for the click on OK.
        support::g_seen.clear();
        Script({c.close});
        EXPECT_EQ(OpenVersionDialog(), 1);
        EXPECT_EQ(StepsRun(), 1u);
        EXPECT_TRUE(c.arrivesAs == WM_CLOSE ? support::SawMessage(WM_CLOSE)
                                            : support::SawCommand(IDOK));
        EXPECT_TRUE(IsWindowEnabled(g_hWnd));
        EXPECT_EQ(port::testing::LiveWindows(), 1u);
    }
}

// The second step is itself the proof: it runs only if the loop is still going after Escape. Had
// Escape closed the dialog, StepsRun() would be 1.
TEST_F(DialogTest, EscapeArrivesAsCancelAndDoesNotClose) {
    HWND first = nullptr;
    Script({[&](HWND dialog) {
                first = dialog;
                Press(VK_ESCAPE);
            },
            [&](HWND dialog) {
                EXPECT_EQ(dialog, first);
                EXPECT_TRUE(port::testing::DescribeDialog(dialog).visible);
                EXPECT_TRUE(support::SawCommand(IDCANCEL));
                Press(VK_RETURN);
            }});
    EXPECT_EQ(OpenVersionDialog(), 1);
    EXPECT_EQ(StepsRun(), 2u);
}

// Each step looks at the clock and then moves time on. The effect is checked one step later,
// because the timer and the repaint are handled by the dialog's loop between two idle moments.
TEST_F(DialogTest, TheClockKeepsTickingWhileTheDialogIsOpen) {
    std::vector<uint32_t> before;
    Script({[&](HWND) {
                before = port::testing::WindowPixels(g_hWnd);
                port::testing::AdvanceTime(1000);
            },
            [&](HWND) {
                auto after = port::testing::WindowPixels(g_hWnd);
                EXPECT_NE(after, before);
                before = after;
                port::testing::AdvanceTime(1000);
            },
            [&](HWND) {
                EXPECT_NE(port::testing::WindowPixels(g_hWnd), before);
                EXPECT_FALSE(IsWindowEnabled(g_hWnd));
                Press(VK_RETURN);
            }});
    EXPECT_EQ(SendMessageA(g_hWnd, WM_COMMAND, IDM_VERSION, 0), 0);
    EXPECT_EQ(StepsRun(), 3u);
}

// Every message the procedure sees after its WM_INITDIALOG, the first paint
// included, finds the real texts; before it the dialog is not visible.
INT_PTR CALLBACK PlaceholderWatch(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
    // Set once and never reset, so this procedure suits a single dialog per process.
    static bool initialised = false;
    char app[80], copyright[80];
    // The texts are read before the message is passed on. At WM_INITDIALOG they are therefore
    // still the template's, as VersionDlgProc has not yet had its turn.
    GetDlgItemTextA(hDlg, IDC_APPNAME, app, sizeof app);
    GetDlgItemTextA(hDlg, IDC_COPYRIGHT, copyright, sizeof copyright);
    if (message == WM_INITDIALOG) {
        EXPECT_FALSE(IsWindowVisible(hDlg));
        EXPECT_STREQ(app, "アプリ名");  // the template's, until now
        EXPECT_STREQ(copyright, "著作権情報");
    } else if (initialised) {
        EXPECT_STRNE(app, "アプリ名") << std::hex << message;
        EXPECT_STRNE(copyright, "著作権情報") << std::hex << message;
    }
    // This procedure stands in for RecordingProc, so it has to keep the record that SawMessage
    // searches.
    support::g_seen.push_back(support::Seen{message, wParam, lParam});
    INT_PTR result = VersionDlgProc(hDlg, message, wParam, lParam);
    // Set only after VersionDlgProc has returned, so a message arriving while the texts are being
    // replaced is not held to the rule.
    if (message == WM_INITDIALOG) initialised = true;
    return result;
}

TEST_F(DialogTest, ThePlaceholdersAreNeverSeen) {
    Script({[](HWND dialog) {
        EXPECT_EQ(Control(dialog, IDC_APPNAME).text, kVersionLine);
        EXPECT_EQ(Control(dialog, IDC_COPYRIGHT).text, kCopyright);
        Press(VK_RETURN);
    }});
    EXPECT_EQ(OpenVersionDialog(PlaceholderWatch), 1);
    // Shows that the watch did see a paint; without one, the checks on the texts would say nothing
    // about what reached the screen.
    EXPECT_TRUE(support::SawMessage(WM_PAINT));
}

TEST_F(DialogTest, ClicksOnTheDisabledClockDoNothing) {
    RECT clock = support::WindowRect(g_hWnd);
    POINT middle{clock.left + 25, clock.top + 25};
    Script({[&](HWND dialog) {
                // The dialog covers the clock; moved aside, it keeps its frame.
                RECT before = port::testing::DescribeDialog(dialog).window;
                // The flags make the call ignore the zero size and the null window to insert
                // after, so only the position changes.
                SetWindowPos(dialog, nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
                RECT after = port::testing::DescribeDialog(dialog).window;
                EXPECT_EQ(after.right - after.left, before.right - before.left);
                EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
                port::testing::MouseMoveTo(middle.x, middle.y);
                port::testing::MouseDown(0);
                port::testing::MouseMoveTo(middle.x - 40, middle.y - 40);
                port::testing::MouseUp(0);
                port::testing::MouseDown(1);
                port::testing::MouseUp(1);
            },
            [&](HWND dialog) {
                // Checked in a second step, once the loop has worked through the input queued by
                // the first. No capture means that no drag was begun.
                EXPECT_EQ(GetCapture(), nullptr);
                EXPECT_EQ(support::WindowRect(g_hWnd).left, clock.left);
                EXPECT_EQ(support::WindowRect(g_hWnd).top, clock.top);
                EXPECT_EQ(GetForegroundWindow(), dialog);
                Press(VK_RETURN);
            }});
    EXPECT_EQ(OpenVersionDialog(), 1);
    EXPECT_EQ(StepsRun(), 2u);
    // Enabled again, the clock drags as before.
    port::testing::MouseMoveTo(middle.x, middle.y);
    // The same gesture as before, now moving the clock by 40. It shows that the earlier one failed
    // because the window was disabled and not because the gesture was wrong.
    port::testing::MouseDown(0);
    port::testing::MouseMoveTo(middle.x - 40, middle.y - 40);
    port::testing::MouseUp(0);
    Run();
    EXPECT_EQ(support::WindowRect(g_hWnd).left, clock.left - 40);
}

// The session ends inside the nested modal loop, so the clock's window is already destroyed when
// SendMessageA returns. Its result is not checked.
TEST_F(DialogTest, TheSessionEndingWhileTheDialogIsOpenClosesEverything) {
    Script({[](HWND) { port::testing::EndSession(); }});
    SendMessageA(g_hWnd, WM_COMMAND, IDM_VERSION, 0);
    port::testing::SetIdleHook(nullptr);
    EXPECT_EQ(OpenDialog(), nullptr);
    EXPECT_FALSE(IsWindow(g_hWnd));
    EXPECT_EQ(port::testing::LiveWindows(), 0u);
    EXPECT_FALSE(Run());  // WM_QUIT
    EXPECT_EQ(ExitCode(), 0);
    EXPECT_EQ(support::ReadDword("x"), 1180);
}

TEST_F(DialogTest, ADialogThatCannotBeMadeLeavesTheCommandAsIfClosed) {
    Script({});  // any idle moment in a dialog would be a failure
    for (const char* call : {"DialogBoxParamA", "CreateWindowExA"}) {
        SCOPED_TRACE(call);
        // The two calls fail at different depths: the dialog as a whole, or a window needed to
        // build it. Either way one live window must remain, and the clock must be enabled again.
        port::testing::FailCall(call);
        EXPECT_EQ(SendMessageA(g_hWnd, WM_COMMAND, IDM_VERSION, 0), 0);
        EXPECT_EQ(port::testing::LiveWindows(), 1u);
        EXPECT_TRUE(IsWindowEnabled(g_hWnd));
    }
    // Failure to create gives -1, which no close of this dialog gives. The second call names a
    // resource that exists but is a menu, not a dialog template.
    EXPECT_EQ(DialogBoxParamA(g_hInst, MAKEINTRESOURCEA(999), g_hWnd, VersionDlgProc, 0), -1);
    EXPECT_EQ(
        DialogBoxParamA(g_hInst, MAKEINTRESOURCEA(IDR_RBUTTONMENU), g_hWnd, VersionDlgProc, 0), -1);
    EXPECT_EQ(StepsRun(), 0u);
    EXPECT_EQ(port::testing::LiveWindows(), 1u);
    EXPECT_TRUE(IsWindowEnabled(g_hWnd));
}

// A static text wider than its control wraps, and the second line falls
// outside the one-line control: each must fit in the dialog's own font.
TEST_F(DialogTest, EachTextFitsOneLineOfItsControl) {
    Script({[&](HWND dialog) {
        const port::text::Font font(u"ＭＳ Ｐゴシック", 9);
        // Without the font a measured width would prove nothing, so the test stops here.
        ASSERT_TRUE(font.Ok());
        for (const auto& c : port::testing::DialogControls(dialog)) {
            if (c.className != "Static") continue;
            int width = font.Measure(port::text::Utf16FromUtf8(c.text)).width;
            EXPECT_LE(width, c.rect.right - c.rect.left) << c.text;
        }
        Press(VK_RETURN);
    }});
    SendMessageA(g_hWnd, WM_COMMAND, IDM_VERSION, 0);
}

TEST_F(DialogTest, TheDialogOpensAtTheClocksTopLeftWhereItFits) {
    MoveWindow(g_hWnd, 100, 120, 50, 50, TRUE);
    Run();
    // A start value the dialog is not expected at, so the checks fail if the step never runs.
    POINT client{-1, -1};
    Script({[&](HWND dialog) {
        // The assignment resets the point to the client origin and yields the variable itself,
        // which ClientToScreen then converts in place. It has to happen before Return, while the
        // window still exists.
        ClientToScreen(dialog, &(client = POINT{0, 0}));
        Press(VK_RETURN);
    }});
    SendMessageA(g_hWnd, WM_COMMAND, IDM_VERSION, 0);
    EXPECT_EQ(client.x, 100);
    EXPECT_EQ(client.y, 120);
}

}  // namespace
