// The icon a top-level window shows the desktop: its class icon with the
// other sizes of the group it came from, or the module's first icon group
// for a class without one.
#include <gtest/gtest.h>

#include "common/resource.h"
#include "port/testing.h"
#include "resources/icon_group.h"
#include "user/icons.h"
#include "user/window.h"

namespace {

using port::user::IconPicture;

// Group 104's image for a size, as LoadIconImage gives it (stretched for a
// size the group lacks): opaque colour, 0 where the mask is set.
IconPicture GroupPicture(int size) {
    auto image =
        port::res::LoadIconImage(port::testing::Instance(), MAKEINTRESOURCEA(IDI_TRAY), size, size);
    EXPECT_TRUE(image);
    return image ? port::user::PictureOf(*image) : IconPicture{};
}

struct Case {
    const char* what;
    int classIconSize;  // 0: the class has no icon
    HINSTANCE instance;
    std::vector<int> sizes;
};

TEST(WindowIcon, IsTheClassIconWithItsGroupsSizesOrTheModulesFirstGroup) {
    HINSTANCE module = port::testing::Instance();
    const Case cases[] = {
        {"no class icon: the module's group", 0, module, {16, 32}},
        {"a class icon of the group's size", 16, module, {16, 32}},
        {"a class icon stretched to 24: its own picture among the group's",
         24,
         module,
         {16, 24, 32}},
        {"no class icon, no module", 0, nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        port::user::Class windowClass;
        windowClass.name = "IconTestClass";
        if (c.classIconSize != 0)
            windowClass.wc.hIcon =
                static_cast<HICON>(LoadImageA(module, MAKEINTRESOURCEA(IDI_TRAY), IMAGE_ICON,
                                              c.classIconSize, c.classIconSize, 0));
        port::user::Window window;
        window.windowClass = &windowClass;
        window.instance = c.instance;
        std::vector<IconPicture> pictures = port::user::WindowIconPictures(window);
        ASSERT_EQ(pictures.size(), c.sizes.size());
        for (size_t i = 0; i < pictures.size(); ++i) {
            EXPECT_EQ(pictures[i].width, c.sizes[i]);
            EXPECT_EQ(pictures[i].height, c.sizes[i]);
            EXPECT_TRUE(pictures[i].argb == GroupPicture(c.sizes[i]).argb) << "picture " << i;
        }
        if (windowClass.wc.hIcon != nullptr) DestroyIcon(windowClass.wc.hIcon);
    }
}

}  // namespace
