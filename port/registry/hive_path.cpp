// Where the hive lives: the user's configuration folder, as the XDG base
// directory rules name it, and a folder of the layer's own inside it.
#include <cstdlib>

#include "kernel/home_folder.h"
#include "registry/hive_file.h"

namespace port::reg {
namespace {

constexpr const char* kLayerFolder = "win32-port";

std::string& Override() {
    static std::string folder;
    return folder;
}

// Relative or empty values are ignored, as the XDG rules ask.
const char* AbsoluteEnv(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] == '/' ? value : nullptr;
}

std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

std::string HiveFolder() {
    if (!Override().empty()) return Override();
    std::string config;
    if (const char* xdg = AbsoluteEnv("XDG_CONFIG_HOME")) {
        config = xdg;
    } else {
        std::optional<std::string> home = HomeFolder();
        if (!home) return {};
        config = WithoutTrailingSlashes(*home) + "/.config";
    }
    config = WithoutTrailingSlashes(config);
    return (config == "/" ? "" : config) + "/" + kLayerFolder;
}

void SetHiveFolder(std::string folder) {
    Override() = WithoutTrailingSlashes(std::move(folder));
}

}  // namespace port::reg
