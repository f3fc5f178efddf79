#!/usr/bin/env bash
# Builds both builds from scratch-safe presets and runs every test: the host
# suite as it is and again under AddressSanitizer, UBSan and the leak
# checker, the soak and the message storm among them (labels soak, storm);
# the wine tests, which run the Windows build under Wine (they must run here,
# not skip, so a missing Wine is a failure); the packages (label package,
# required likewise); then the static analysis of src/
# and port/ (scripts/lint.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/setup-wine.sh

jobs=$(nproc)

echo "== Windows build (mingw-w64 i686)"
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$jobs"

echo "== Host build"
cmake --preset host >/dev/null
cmake --build --preset host -j "$jobs"
QUORVANE_WINE_REQUIRED=1 QUORVANE_PACKAGE_REQUIRED=1 ctest --preset host -j "$jobs" -LE 'soak|storm'

# Their figures are worth seeing in every run; the whole output if they fail.
echo "== Soak and message storm"
if ! ctest --preset host -L 'soak|storm' -j "$jobs" -V >build/host/soak-storm.log 2>&1; then
  cat build/host/soak-storm.log
  exit 1
fi
grep -E '(soak|storm): ' build/host/soak-storm.log | sed -E 's/^[0-9]+: //'

echo "== Host build under AddressSanitizer and UBSan"
cmake --preset host-sanitize >/dev/null
cmake --build --preset host-sanitize -j "$jobs"
# The test preset turns the leak checker on (ASAN_OPTIONS=detect_leaks=1).
# The wine tests exercise the Windows build, which the sanitizers do not reach.
ctest --preset host-sanitize -j "$jobs" -LE wine

echo "== Static analysis (clang-tidy, cppcheck)"
scripts/lint.sh

if ls fuzz/*_fuzz.cpp >/dev/null 2>&1; then
  echo "== Fuzz targets (libFuzzer, bounded time)"
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz -j "$jobs"
  ctest --test-dir build/fuzz -L fuzz -j "$jobs" --output-on-failure
fi
