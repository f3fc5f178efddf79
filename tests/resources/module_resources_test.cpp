// The compiled resource file: exactly the program's resources, all Japanese.
#include <set>
#include <utility>

#include <gtest/gtest.h>

#include "common/resource.h"
#include "resources/res_file.h"

namespace {

TEST(ModuleResources, HoldsExactlyTheProgramsResourcesInJapanese) {
    const std::set<std::pair<int, int>> expected = {
        {2, IDB_FRAME},  // RT_BITMAP
        {3, 1},
        {3, 2},
        {3, 3},                // RT_ICON: the icon group's three images
        {4, IDR_RBUTTONMENU},  // RT_MENU
        {5, IDD_VERSION},      // RT_DIALOG
        {14, IDI_TRAY},        // RT_GROUP_ICON
    };
    std::set<std::pair<int, int>> found;
    for (const auto& entry : port::res::ModuleResources()) {
        ASSERT_TRUE(entry.type.isId);
        ASSERT_TRUE(entry.name.isId);
        EXPECT_EQ(entry.language, 0x0411) << "type " << entry.type.id << " id " << entry.name.id;
        EXPECT_TRUE(found.emplace(entry.type.id, entry.name.id).second)
            << "twice: " << entry.name.id;
    }
    EXPECT_EQ(found, expected);
}

}  // namespace
