// Test-facing API of the layer's registry (included by port/testing.h).
#pragma once
