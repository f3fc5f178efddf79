// Injected failures: a test names a platform call and makes it fail once or
// always. Each call that can fail asks ShouldFail with its own name; the test
// API answers through the one check it sets while any failure is planned.
#pragma once

namespace port {

// Whether `call` fails now; it may count the failure as spent.
using FaultCheck = bool (*)(const char* call);

// Null while no failure is planned: the common case, asked inline, costs a load.
inline FaultCheck g_faultCheck = nullptr;

inline void SetFaultCheck(FaultCheck check) {
    g_faultCheck = check;
}
inline bool FailuresPlanned() {
    return g_faultCheck != nullptr;
}
inline bool ShouldFail(const char* call) {
    return g_faultCheck != nullptr && g_faultCheck(call);
}

}  // namespace port
