// RegisterWindowMessageA on the layer: one number per name from the
// registered range, whatever the name's ASCII case, and nothing for no name,
// an empty one or one of 256 bytes or more, as Wine's answers show.
#include <string>

#include <gtest/gtest.h>

#include <windows.h>

namespace {

TEST(RegisteredMessage, TheSameNameGivesTheSameNumberInTheRegisteredRange) {
    UINT created = RegisterWindowMessageA("TaskbarCreated");
    EXPECT_GE(created, 0xC000u);
    EXPECT_LE(created, 0xFFFFu);
    const char* sameNames[] = {"TaskbarCreated", "taskbarcreated", "TASKBARCREATED",
                               "TaskBarCreated"};
    for (const char* name : sameNames) EXPECT_EQ(RegisterWindowMessageA(name), created) << name;
    UINT other = RegisterWindowMessageA("QuorvaneRegisteredMessageTest");
    EXPECT_NE(other, created);
    EXPECT_GE(other, 0xC000u);
    EXPECT_NE(RegisterWindowMessageA("TaskbarCreated "), created);  // a blank is part of the name
    EXPECT_NE(RegisterWindowMessageA("TaskbarCreate"), created);
    // Case folds for ASCII letters only: other bytes are the name's own.
    EXPECT_NE(RegisterWindowMessageA("probe\xe4"), RegisterWindowMessageA("probe\xc4"));
}

TEST(RegisteredMessage, NoNameAnEmptyOneOrOneTooLongRegistersNothing) {
    const struct {
        const char* what;
        std::string name;
        bool registered;
    } cases[] = {
        {"empty", "", false},
        {"255 bytes", std::string(255, 'a'), true},
        {"256 bytes", std::string(256, 'a'), false},
        {"299 bytes", std::string(299, 'b'), false},
    };
    for (const auto& c : cases) {
        SetLastError(0);
        UINT message = RegisterWindowMessageA(c.name.c_str());
        EXPECT_EQ(message != 0, c.registered) << c.what;
        if (!c.registered) {
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << c.what;
        }
    }
    EXPECT_EQ(RegisterWindowMessageA(nullptr), 0u);
}

}  // namespace
