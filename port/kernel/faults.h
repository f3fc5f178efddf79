// Injected failures: a test names a platform call and makes it fail once or
// always. Each call that can fail asks ShouldFail with its own name.
#pragma once

namespace port {

// Whether any failure is planned: the common case, asked inline, costs a load.
extern bool g_failuresPlanned;
bool ShouldFailPlanned(const char* call);

inline bool ShouldFail(const char* call) { return g_failuresPlanned && ShouldFailPlanned(call); }

}  // namespace port
