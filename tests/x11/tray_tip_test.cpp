// The tray icon's tip on a real desktop: the real program's icon docked in
// trayer, the pointer rested on it with xdotool, and the tooltip window
// compared with the tip picture the same code draws in this process.
#include "clock_desktop.h"
#include "display/x11/x11.h"

namespace {

using namespace x11test;

class TipOnDesktop : public ClockOnDesktop {
  protected:
    void SetUp() override {
        ClockOnDesktop::SetUp();
        if (!IsSkipped() && !TrayBuilt()) GTEST_SKIP() << "tray icons are not built";
    }
    std::optional<unsigned long> ShownTip() {
        for (unsigned long w : desktop_.FindWindows("tooltips_class32"))
            if (Where(w).viewable) return w;
        return std::nullopt;
    }
    bool TipGone() {
        return WaitUntil([&] { return !ShownTip().has_value(); }, 5s);
    }
    void MoveTo(int x, int y) {
        desktop_.Tool("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y));
    }
};

TEST_F(TipOnDesktop, RestingOnTheIconShowsTheTipUnderThePointerAndLeavingOrAClickHidesIt) {
    ASSERT_NE(StartClock(), 0u);
    std::optional<unsigned long> icon;
    ASSERT_TRUE(WaitUntil([&] { return (icon = DockedIcon(desktop_)).has_value(); }, 10s));
    Geometry i = Where(*icon);
    int px = i.x + i.width / 2, py = i.y + i.height / 2;
    MoveTo(px, py);
    // Not at once: the pointer has to rest on the icon for a moment first.
    EXPECT_FALSE(ShownTip().has_value());
    std::optional<unsigned long> tip;
    ASSERT_TRUE(WaitUntil([&] { return (tip = ShownTip()).has_value(); }, 5s));
    Geometry t = Where(*tip);
    EXPECT_TRUE(t.overrideRedirect);
    // Under the pointer (the tray is at the top), on the screen.
    EXPECT_LE(t.x, px);
    EXPECT_GT(t.x + t.width, std::min(px, kScreenWidth - t.width));
    EXPECT_GT(t.y, py);
    EXPECT_LE(t.y, py + 40);
    EXPECT_LE(t.x + t.width, kScreenWidth);
    // The tip's text in the tooltip look.
    x11test::Picture want;
    port::gdi::Surface drawn = port::display::x11::TipPicture(u"Quorvane");
    want.width = drawn.width, want.height = drawn.height, want.pixels.assign(drawn.pixels.begin(), drawn.pixels.end());
    EXPECT_EQ(t.width, want.width);
    EXPECT_EQ(t.height, want.height);
    x11test::Picture shot;
    bool same = WaitUntil(
        [&] {
            return (shot = desktop_.Screenshot().Crop(t.x, t.y, t.width, t.height)).pixels ==
                   want.pixels;
        },
        5s);
    desktop_.SavePng(shot, kShots + "/tray-tip.png");
    Shoot(Geometry{i.x - 120, i.y, 200, 60}, "tray-tip-and-icon");
    if (!same) desktop_.SavePng(want, kShots + "/tray-tip-expected.png");
    EXPECT_TRUE(same) << "see " << kShots << "/tray-tip*.png";
    EXPECT_EQ(desktop_.Property(*tip, "_NET_WM_NAME"), "\"Quorvane\"");
    // Moving on the icon keeps it; leaving hides it.
    MoveTo(px + 1, py);
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(ShownTip().has_value());
    MoveTo(600, 600);
    EXPECT_TRUE(TipGone());
    // Back on the icon it comes again; a click takes it away, and it stays
    // away while the pointer stays.
    MoveTo(px, py);
    ASSERT_TRUE(WaitUntil([&] { return ShownTip().has_value(); }, 5s));
    Click(px, py, 1);
    EXPECT_TRUE(TipGone());
    std::this_thread::sleep_for(1s);
    EXPECT_FALSE(ShownTip().has_value());
    EXPECT_EQ(Terminate(), 0);
}

}  // namespace
