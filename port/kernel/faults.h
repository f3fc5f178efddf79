// Injected failures: a test names a platform call and makes it fail once or
// always. Each call that can fail asks ShouldFail with its own name.
#pragma once

namespace port {

bool ShouldFail(const char* call);

}  // namespace port
