# Writes INPUT's bytes as a C++ source defining port::res::ModuleResBytes().
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE "${OUTPUT}.tmp"
  "// Generated from the compiled resource script; do not edit.\n"
  "#include <cstdint>\n#include <span>\n\n"
  "namespace port::res {\n\n"
  "std::span<const uint8_t> ModuleResBytes() {\n"
  "    static const uint8_t kData[] = {${bytes}};\n"
  "    return {kData, sizeof kData};\n}\n\n}  // namespace port::res\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
