// Injected failures for tests (see port/testing.h).
#include "kernel/faults.h"

#include <map>
#include <string>

#include "port/testing.h"

namespace port {
namespace {

struct Plan {
    int remaining;  // -1: always
};

std::map<std::string, Plan>& Plans() {
    static std::map<std::string, Plan> plans;
    return plans;
}

}  // namespace

bool g_failuresPlanned = false;

bool ShouldFailPlanned(const char* call) {
    auto& plans = Plans();
    if (plans.empty()) return false;
    auto it = plans.find(call);
    if (it == plans.end()) return false;
    if (it->second.remaining < 0) return true;
    if (--it->second.remaining == 0) plans.erase(it);
    g_failuresPlanned = !plans.empty();
    return true;
}

namespace testing {

void FailCall(const char* call, int times) {
    Plans()[call] = Plan{times};
    g_failuresPlanned = true;
}
void FailCallAlways(const char* call) {
    Plans()[call] = Plan{-1};
    g_failuresPlanned = true;
}
void ClearFailures() {
    Plans().clear();
    g_failuresPlanned = false;
}

}  // namespace testing
}  // namespace port
