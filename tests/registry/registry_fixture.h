// A private HKEY_CURRENT_USER for each test: a fresh temporary folder serves
// as XDG_CONFIG_HOME, so no test touches the user's own hive, tests can run
// side by side, and every child process a test starts shares its hive.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/globals.h"
#include "port/testing.h"
#include "registry/hive.h"

extern char** environ;

namespace support {

inline std::vector<uint8_t> Bytes(std::initializer_list<int> list) {
    std::vector<uint8_t> out;
    for (int b : list) out.push_back(static_cast<uint8_t>(b));
    return out;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

class RegistryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quorvane-hkcu-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        setenv("XDG_CONFIG_HOME", (root_ + "/config").c_str(), 1);
        port::testing::SetRegistryFolder("");
        g_hkeyApp = NULL;
    }
    void TearDown() override {
        port::testing::ClearFailures();
        std::filesystem::remove_all(root_);
    }

    std::string Folder() const { return port::testing::RegistryFolder(); }
    std::string Hive() const { return port::testing::HivePath(); }
    std::string HiveText() const { return ReadFile(Hive()); }
    bool HiveExists() const { return std::filesystem::exists(Hive()); }

    // The hive as this test finds it on disk; fails the test if it does not parse.
    port::reg::Key ParsedHive() const {
        auto parsed = port::reg::ParseHive(HiveText());
        EXPECT_TRUE(parsed.has_value()) << HiveText().substr(0, 2000);
        return parsed.value_or(port::reg::Key{});
    }

    // Names in the hive's folder that start with `prefix`.
    std::vector<std::string> FolderEntries(const std::string& prefix = "") const {
        std::vector<std::string> names;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(Folder(), error)) {
            std::string name = entry.path().filename().string();
            if (name.rfind(prefix, 0) == 0) names.push_back(name);
        }
        return names;
    }

    HKEY CreateKey(const char* path, DWORD* disposition = nullptr, HKEY parent = HKEY_CURRENT_USER,
                   REGSAM access = KEY_ALL_ACCESS) {
        HKEY key = nullptr;
        char keyClass[] = "";
        EXPECT_EQ(RegCreateKeyExA(parent, path, 0, keyClass, REG_OPTION_NON_VOLATILE, access,
                                  nullptr, &key, disposition),
                  ERROR_SUCCESS)
            << path;
        return key;
    }

    // A stored value's type and bytes, read through RegQueryValueExA.
    std::optional<port::reg::Value> Query(HKEY key, const char* name) {
        DWORD type = 0, size = 0;
        if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
            return std::nullopt;
        port::reg::Value value{name != nullptr ? name : "", type, std::vector<uint8_t>(size)};
        EXPECT_EQ(RegQueryValueExA(key, name, nullptr, &type, value.data.data(), &size),
                  ERROR_SUCCESS);
        return value;
    }

    std::string root_;
};

// The test helper program (tests/registry/hive_tool.cpp), started as a
// child with this process's environment; its stderr goes to `stderrFile`
// when one is named.
inline pid_t StartTool(const std::vector<std::string>& args, int* stdoutPipe = nullptr,
                       const std::string& stderrFile = "") {
    std::vector<std::string> argv{HIVE_TOOL};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargs;
    for (auto& a : argv) cargs.push_back(a.data());
    cargs.push_back(nullptr);
    int fds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdoutPipe != nullptr) {
        if (pipe(fds) != 0) return -1;
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addclose(&actions, fds[1]);
    }
    if (!stderrFile.empty())
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderrFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    if (posix_spawn(&pid, cargs[0], &actions, nullptr, cargs.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    if (stdoutPipe != nullptr) {
        close(fds[1]);
        *stdoutPipe = fds[0];
    }
    return pid;
}

inline int WaitTool(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs the helper to its end; its exit code, and what it printed in `out`.
inline int RunTool(const std::vector<std::string>& args, std::string* out = nullptr,
                   const std::string& stderrFile = "") {
    int fd = -1;
    pid_t pid = StartTool(args, &fd, stderrFile);
    if (pid < 0) return -1;
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    close(fd);
    if (out != nullptr) *out = text;
    return WaitTool(pid);
}

}  // namespace support
