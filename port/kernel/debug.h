// The lines handed to OutputDebugStringA, kept in order (the oldest half
// dropped past a large bound), so that the test API can show them.
#pragma once

#include <string>
#include <vector>

namespace port::debug {

const std::vector<std::string>& Lines();
void ClearLines();

}  // namespace port::debug
