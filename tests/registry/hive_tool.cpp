// A second process for the registry tests. It reads and writes the
// HKEY_CURRENT_USER that its environment names, through the layer's calls or
// through the program's settings store:
//   set KEY NAME HEX             stores a REG_DWORD
//   get KEY NAME                 prints "TYPE HEXBYTES"; exit 2 when missing
//   write-many KEY PREFIX COUNT  stores PREFIX0 .. PREFIX<COUNT-1>, each its number
//   churn KEY NAME               rewrites NAME forever, prints "ready" after the first write
//   probe KEY NAME               opens, makes, queries and sets, twice, printing each
//                                call's result ("open=2 create=0 ..."); exit 0
//   settings-get SECTION NAME DEFAULT, settings-set SECTION NAME VALUE
//                                through OpenAppKey("Tessamor\Quorvane")
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <windows.h>

#include "common/globals.h"
#include "registry/churn.h"
#include "settings/settings.h"

namespace {

HKEY Open(const char* path) {
    HKEY key = nullptr;
    char keyClass[] = "";
    if (RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, keyClass, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS) {
        std::fprintf(stderr, "hive_tool: cannot open %s\n", path);
        std::exit(1);
    }
    return key;
}

bool SetDword(HKEY key, const std::string& name, DWORD value) {
    return RegSetValueExA(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                          4) == ERROR_SUCCESS;
}

int Get(const char* path, const char* name) {
    HKEY key = Open(path);
    DWORD type = 0, size = 0;
    if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return 2;
    std::vector<BYTE> data(size);
    if (RegQueryValueExA(key, name, nullptr, &type, data.data(), &size) != ERROR_SUCCESS) return 1;
    std::printf("%lu ", static_cast<unsigned long>(type));
    for (BYTE b : data) std::printf("%02x", b);
    std::printf("\n");
    return 0;
}

int WriteMany(const char* path, const char* prefix, int count) {
    HKEY key = Open(path);
    for (int i = 0; i < count; ++i)
        if (!SetDword(key, prefix + std::to_string(i), static_cast<DWORD>(i))) return 1;
    return 0;
}

[[noreturn]] void Churn(const char* path, const char* name) {
    HKEY key = Open(path);
    for (uint32_t round = 0;; ++round) {
        std::vector<uint8_t> data = support::ChurnData(round);
        if (RegSetValueExA(key, name, 0, REG_BINARY, data.data(),
                           static_cast<DWORD>(data.size())) != ERROR_SUCCESS)
            std::exit(1);
        // Now and then a new key too, so that making keys is cut short as well.
        if (round % 3 == 2) {
            std::string sub =
                std::string(path) + "\\k" + std::to_string(getpid()) + "-" + std::to_string(round);
            RegCloseKey(Open(sub.c_str()));
        }
        if (round == 0) {
            std::printf("ready\n");
            std::fflush(stdout);
        }
    }
}

// Every call that touches the hive, each result printed, whatever it is.
int Probe(const char* path, const char* name) {
    for (int round = 0; round < 2; ++round) {
        HKEY opened = nullptr, made = nullptr;
        char keyClass[] = "";
        LSTATUS open = RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_ALL_ACCESS, &opened);
        LSTATUS create =
            RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, keyClass, REG_OPTION_NON_VOLATILE,
                            KEY_ALL_ACCESS, nullptr, &made, nullptr);
        HKEY key = made != nullptr ? made : HKEY_CURRENT_USER;
        DWORD size = 0, one = 1;
        LSTATUS query = RegQueryValueExA(key, name, nullptr, nullptr, nullptr, &size);
        LSTATUS set =
            RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4);
        std::printf("open=%ld create=%ld query=%ld set=%ld\n", static_cast<long>(open),
                    static_cast<long>(create), static_cast<long>(query), static_cast<long>(set));
        if (opened != nullptr) RegCloseKey(opened);
        if (made != nullptr) RegCloseKey(made);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string command = argc > 1 ? argv[1] : "";
    if (command == "set" && argc == 5)
        return SetDword(Open(argv[2]), argv[3],
                        static_cast<DWORD>(std::strtoul(argv[4], nullptr, 16)))
                   ? 0
                   : 1;
    if (command == "get" && argc == 4) return Get(argv[2], argv[3]);
    if (command == "write-many" && argc == 5)
        return WriteMany(argv[2], argv[3], std::atoi(argv[4]));
    if (command == "churn" && argc == 4) Churn(argv[2], argv[3]);
    if (command == "probe" && argc == 4) return Probe(argv[2], argv[3]);
    if (command == "settings-get" && argc == 5) {
        OpenAppKey("Tessamor\\Quorvane");
        std::printf("%d\n", GetSettingInt(argv[2], argv[3], std::atoi(argv[4])));
        return 0;
    }
    if (command == "settings-set" && argc == 5) {
        OpenAppKey("Tessamor\\Quorvane");
        return SetSettingInt(argv[2], argv[3], std::atoi(argv[4])) ? 0 : 1;
    }
    std::fprintf(stderr, "hive_tool: unknown command\n");
    return 64;
}
