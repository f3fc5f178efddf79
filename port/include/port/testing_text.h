// Test-facing API of the layer's text rendering (included by port/testing.h).
#pragma once

namespace port::testing {

// Whether the font stack (FreeType and fontconfig) has been loaded in this
// process. It loads when a menu or dialog first measures or draws text, never
// at start-up.
bool TextEngineLoaded();

}  // namespace port::testing
