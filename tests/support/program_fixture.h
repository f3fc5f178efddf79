// The whole program in the test's process, over the headless display, with
// a private settings folder and runtime folder per test, an injected clock
// and a known desktop. Every test case runs in a process of its own (ctest
// starts each one alone), so the program's globals start fresh.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "common/globals.h"
#include "port/testing.h"
#include "shell/startup.h"
#include "support/process.h"

namespace support {

constexpr RECT kDesktop{0, 0, 1280, 1024};

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/quorvane-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        home_ = pattern;
        setenv("XDG_CONFIG_HOME", (home_ + "/config").c_str(), 1);
        setenv("PORT_RUNTIME_DIR", (home_ + "/run").c_str(), 1);
        port::testing::SetDesktopRect(kDesktop);
        port::testing::SetLocalTime(10, 8, 0);
        g_hInst = port::testing::Instance();
    }
    void TearDown() override {
        KillStartedPrograms();
        port::testing::ClearFailures();
        std::error_code ignored;
        std::filesystem::remove_all(home_, ignored);
    }

    // Runs what is ready; false once the program has posted WM_QUIT.
    bool Run() { return port::testing::RunUntilIdle(&exitCode_); }
    // One second of the injected clock, and what it brings.
    bool Tick(int seconds = 1) {
        bool running = true;
        for (int i = 0; i < seconds && running; ++i) {
            port::testing::AdvanceTime(1000);
            running = Run();
        }
        return running;
    }

    const std::string& Home() const { return home_; }
    int ExitCode() const { return exitCode_; }

private:
    std::string home_;
    int exitCode_ = -1;
};

// The program's settings, read and written as another program (or a person
// with a registry editor) would.
std::optional<DWORD> ReadSettingRaw(const char* name, DWORD* type = nullptr);
bool KeyExists(const char* path);
void WriteSetting(const char* name, DWORD type, const void* data, DWORD size);
inline void WriteDword(const char* name, int value) { WriteSetting(name, REG_DWORD, &value, 4); }
inline std::optional<int> ReadDword(const char* name) {
    auto raw = ReadSettingRaw(name);
    return raw ? std::optional<int>(static_cast<int>(*raw)) : std::nullopt;
}

RECT WindowRect(HWND hwnd);

}  // namespace support
