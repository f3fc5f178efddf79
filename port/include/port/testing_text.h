// Test-facing API of the layer's text rendering (included by port/testing.h).
#pragma once
