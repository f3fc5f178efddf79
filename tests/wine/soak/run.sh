#!/usr/bin/env bash
# The Windows build's soak under Wine on a virtual X display: Quorvane.exe is
# kept busy from outside for some minutes (10 unless given) while its GDI and
# USER object counts and its memory are sampled; see soak_driver.cpp. Too
# long for every CI run: run it by hand, or from a nightly job. (The Wine
# suite's "soak" group runs the same driver for 45 seconds.)
#
# Usage: tests/wine/soak/run.sh [minutes] [seconds between samples]
set -euo pipefail
cd "$(dirname "$0")/../../.."
minutes=${1:-10}
every=${2:-30}

for tool in wine winepath xvfb-run; do
  command -v "$tool" >/dev/null || { echo "wine-soak: $tool is not installed" >&2; exit 2; }
done

cmake --preset win32 >/dev/null
cmake --build --preset win32

# A Wine prefix of its own, so that the user's is never touched. Everything
# Wine starts runs under the one virtual display: the desktop process that the
# prefix's first start leaves behind must have a display too.
prefix=$(mktemp -d /tmp/quorvane-wine-soak-XXXXXX)
export WINEPREFIX=$prefix WINEDEBUG=-all
trap 'wineserver -k 2>/dev/null || true; rm -rf "$prefix"' EXIT
xvfb-run -a bash -c '
  wineboot -i >/dev/null 2>&1
  exe=$(winepath -w build/win32/src/Quorvane.exe)
  wine build/win32/tests/wine/soak/soak_driver.exe "$exe" "$0" "$1"
' "$((minutes * 60))" "$every"
