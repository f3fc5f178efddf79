// Test-facing kernel: the module instance as tests see it, the planned
// failures behind the layer's fault check, and the debug output kept.
#include <map>
#include <string>

#include "kernel/debug.h"
#include "kernel/faults.h"
#include "kernel/module.h"
#include "port/testing.h"

namespace port::testing {
namespace {

struct Plan {
    int remaining;  // -1: always
};

std::map<std::string, Plan>& Plans() {
    static std::map<std::string, Plan> plans;
    return plans;
}

// The check the layer asks while any plan stands; a spent plan is dropped,
// and with the last one the check itself.
bool PlannedToFail(const char* call) {
    auto& plans = Plans();
    auto it = plans.find(call);
    if (it == plans.end()) return false;
    if (it->second.remaining < 0) return true;
    if (--it->second.remaining == 0) plans.erase(it);
    if (plans.empty()) SetFaultCheck(nullptr);
    return true;
}

}  // namespace

HINSTANCE Instance() {
    return ModuleInstance();
}

void FailCall(const char* call, int times) {
    Plans()[call] = Plan{times};
    SetFaultCheck(PlannedToFail);
}
void FailCallAlways(const char* call) {
    Plans()[call] = Plan{-1};
    SetFaultCheck(PlannedToFail);
}
void ClearFailures() {
    Plans().clear();
    SetFaultCheck(nullptr);
}

const std::vector<std::string>& DebugLines() {
    return debug::Lines();
}
void ClearDebugLines() {
    debug::ClearLines();
}

}  // namespace port::testing
