// The text engine's part of the test-facing API.
#include "port/testing.h"
#include "text/engine.h"

namespace port::testing {

bool TextEngineLoaded() {
    return text::EngineLoaded();
}

}  // namespace port::testing
