// A long life of the clock: WinMain's own message loop runs a million ticks
// of the injected clock (eleven and a half days), with exposes, drags and
// popup menus mixed in, and at the end nothing has piled up - not a live
// object of any kind, not a byte of heap, not a page of resident memory -
// since the first thousand ticks, when every lazy start-up cost has been paid.
//
// The run acts from the idle hook, which the loop (WinMain's, or a menu's
// modal loop) calls whenever it would wait: each call is one second of time,
// or the next step of whatever the user is doing just then.
#include <cstdlib>
#include <functional>
#include <iostream>

#include "common/resource.h"
#include "soak/live_objects.h"
#include "support/face_fixture.h"
#include "support/program_fixture.h"

namespace {

using support::LiveObjects;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;  // memory figures are the sanitizer's, not ours
#else
constexpr bool kSanitized = false;
#endif

// QUORVANE_SOAK_TICKS shortens or lengthens the run.
long TicksToRun() {
    const char* text = std::getenv("QUORVANE_SOAK_TICKS");
    long ticks = text != nullptr ? std::atol(text) : SOAK_DEFAULT_TICKS;
    return ticks > 2000 ? ticks : 2000;
}

constexpr long kWarmUpTicks = 1000;

struct Figures {
    LiveObjects objects;
    size_t resident, heap;
};

Figures Measure() { return Figures{support::CountLiveObjects(), support::ResidentBytes(), support::HeapInUse()}; }

class SoakTest : public support::ProgramTest {
protected:
    // What the user does; each step runs from one idle call.
    void Step() {
        if (auto menu = port::testing::OpenPopupMenu()) {
            StepInMenu();
            return;
        }
        // Measured between activities, with no menu open and no drag under way.
        if (ticks_ >= kWarmUpTicks && !warmed_ && dragStep_ == 0) {
            warm_ = Measure();
            warmed_ = true;
        }
        if (ticks_ >= total_ && dragStep_ == 0) {
            end_ = Measure();
            PostMessageA(g_hWnd, WM_COMMAND, IDM_EXIT, 0);
            return;
        }
        ++ticks_;
        port::testing::AdvanceTime(1000);
        // Every so often, on ticks that are prime to each other so the
        // activities meet in every combination over the run.
        if (ticks_ % 97 == 0) InvalidateRect(g_hWnd, nullptr, TRUE);  // an expose
        // The warm-up goes through every kind of each activity, so that what
        // starts lazily (the font stack at the first menu, the layer's tables
        // at the first message of a kind) is there when it ends.
        bool warmingUp = ticks_ < kWarmUpTicks;
        if (ticks_ % (warmingUp ? 50 : 1009) == 10) OpenMenu();
        else if (dragStep_ > 0 || ticks_ % (warmingUp ? 50 : 499) == 30) DragStep();
    }

    void OpenMenu() {
        ++menus_;
        menuTicks_ = 0;
        RECT r = support::WindowRect(g_hWnd);
        switch (menus_ % 3) {
            case 0:
                port::testing::NotifyIconMouse(g_hWnd, 1, WM_RBUTTONUP);
                break;
            case 1:
                port::testing::MouseMoveTo(r.left + 20, r.top + 20);
                port::testing::MouseDown(1);
                port::testing::MouseUp(1);
                break;
            default:
                port::testing::KeyDown(VK_APPS);
                port::testing::KeyUp(VK_APPS);
                break;
        }
    }

    // The menu stays open for a few ticks, then is dismissed or used.
    void StepInMenu() {
        if (++menuTicks_ <= 3 && ticks_ < total_) {
            ++ticks_;
            port::testing::AdvanceTime(1000);
            return;
        }
        if (menus_ % 4 == 0) {
            port::testing::ChoosePopupItem(IDM_TOPMOST);
            ++toggles_;
        } else {
            port::testing::KeyDown(VK_ESCAPE);
            port::testing::KeyUp(VK_ESCAPE);
        }
    }

    // Press on the clock, five moves a tick apart, release.
    void DragStep() {
        RECT r = support::WindowRect(g_hWnd);
        if (dragStep_ == 0) {
            ++drags_;
            port::testing::MouseMoveTo(r.left + 25, r.top + 25);
            port::testing::MouseDown(0);
        } else if (dragStep_ <= 5) {
            // Wander: a big push against an edge now and then, small steps otherwise.
            int dx = (drags_ % 7 == 0) ? 3000 : ((drags_ * 37 + dragStep_ * 11) % 61) - 30;
            int dy = (drags_ % 11 == 0) ? -3000 : ((drags_ * 53 + dragStep_ * 17) % 41) - 20;
            POINT at;
            GetCursorPos(&at);
            port::testing::MouseMoveTo(at.x + dx, at.y + dy);
        } else {
            port::testing::MouseUp(0);
            dragStep_ = -1;
        }
        ++dragStep_;
    }

    long total_ = TicksToRun();
    long ticks_ = 0;
    bool warmed_ = false;
    int menus_ = 0, menuTicks_ = 0, toggles_ = 0, drags_ = 0, dragStep_ = 0;
    Figures warm_{}, end_{};
};

std::ostream& operator<<(std::ostream& os, const Figures& f) {
    return os << f.objects << "; resident " << f.resident / 1024 << " KiB, heap in use " << f.heap << " bytes";
}

TEST_F(SoakTest, AMillionTicksLeaveNothingBehind) {
    support::WriteDword("x", 600);
    support::WriteDword("y", 500);
    Measure();  // reading the figures pages in code of its own: not the program's growth
    port::testing::SetIdleHook([this] { Step(); });
    static char commandLine[] = "";
    int code = WinMain(port::testing::Instance(), nullptr, commandLine, SW_SHOWDEFAULT);
    port::testing::SetIdleHook(nullptr);
    EXPECT_EQ(code, 0);

    std::cout << "soak: " << ticks_ << " ticks, " << drags_ << " drags, " << menus_ << " menus, "
              << toggles_ << " toggles\n"
              << "soak: after " << kWarmUpTicks << " ticks: " << warm_ << "\n"
              << "soak: at the end:        " << end_ << "\n";
    EXPECT_GE(ticks_, total_);
    EXPECT_GT(menus_, 0);
    EXPECT_GT(drags_, 0);
    EXPECT_EQ(end_.objects, warm_.objects);
    if (!kSanitized) {
        EXPECT_EQ(end_.heap, warm_.heap);
        EXPECT_LE(end_.resident, warm_.resident);
    }
    // Nothing was reported on the way, and the close freed what it should:
    // only the program's registry key is left open until the process ends.
    EXPECT_EQ(port::testing::DebugLines(), std::vector<std::string>{});
    LiveObjects after = support::CountLiveObjects();
    EXPECT_EQ(after, (LiveObjects{0, 0, 0, 0, 0, 1, 0}));
    EXPECT_EQ(support::ReadDword("bDispOnTop"), g_bDispOnTop);
}

}  // namespace
