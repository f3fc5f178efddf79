#!/usr/bin/env bash
# Runs the clock on your X display: builds Quorvane.exe and starts it under
# Wine, installing what that needs first. Wine keeps its settings (and the
# clock's saved place) in its usual prefix, ~/.wine, or in $WINEPREFIX.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${DISPLAY:-}" ]; then
  echo "run-wine.sh: no X display (DISPLAY is not set): the clock needs one to show itself." >&2
  echo "        Run it from a desktop session, or over ssh -X." >&2
  exit 1
fi

scripts/setup.sh
scripts/setup-wine.sh

cmake --preset win32 >/dev/null
cmake --build --preset win32 --target Quorvane

export WINEDEBUG=${WINEDEBUG:--all}
exec wine build/win32/src/Quorvane.exe
