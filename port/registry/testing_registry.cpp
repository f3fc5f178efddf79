// Test-facing registry: where the hive lives, its size limit, open keys.
#include "port/testing.h"
#include "registry/hive_file.h"
#include "registry/keys.h"

namespace port::testing {

std::string RegistryFolder() {
    return reg::HiveFolder();
}
std::string HivePath() {
    std::string folder = reg::HiveFolder();
    return folder.empty() ? folder : folder + "/" + reg::kHiveName;
}
void SetRegistryFolder(const std::string& folder) {
    reg::SetHiveFolder(folder);
}
void SetHiveSizeLimit(size_t bytes) {
    reg::SetHiveSizeLimit(bytes);
}
size_t HiveSizeLimit() {
    return reg::HiveSizeLimit();
}
size_t OpenKeyHandles() {
    return reg::OpenKeyHandles();
}

}  // namespace port::testing
