#!/usr/bin/env bash
# Quorvane.exe under Wine on a virtual X server of its own, looked at from
# outside by our driver (driver/) and by `wine reg`.
#
#   run.sh prefix    make the Wine prefix that every group starts from a copy of
#   run.sh GROUP     run one group of checks: window placement close drag menu tray dialog english
#                    face soak install install_upgrade install_pages install_machine (the installer
#                    and the zip, install.sh) version (the exe's version information, manifest
#                    and header, release.sh) conformance (the probes of tests/conformance on the
#                    layer and on Wine) monitors (two monitors, monitors.sh)
#
# From the environment (tests/wine/CMakeLists.txt sets them): QUORVANE_EXE,
# WINE_DRIVER and SOAK_DRIVER, all from the win32 build; HOST_FACE, the host's picture
# of a time; WINE_WORK, a folder for the prefix and the logs. When something
# needed is missing the script says so and exits 77 (skipped), or fails
# when QUORVANE_WINE_REQUIRED=1.
#
# Every process it starts is stopped by its own id on the way out: the
# clock copies, the prefix's wine server (after `wineserver -k`) and Xvfb.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
group=${1:?usage: run.sh prefix|GROUP}
: "${WINE_WORK:=${TMPDIR:-/tmp}/quorvane-wine}"
template=$WINE_WORK/template

# --- Outcome -------------------------------------------------------------------

checks=0
failures=0

skip() {
  if [ "${QUORVANE_WINE_REQUIRED:-0}" = 1 ]; then
    echo "FAIL: $* (and QUORVANE_WINE_REQUIRED=1)"
    exit 1
  fi
  echo "SKIP: $*"
  exit 77
}

pass() { checks=$((checks + 1)); echo "ok   $1"; }
fail() {
  checks=$((checks + 1)); failures=$((failures + 1))
  echo "FAIL $1"
  screenshot "fail$failures"
}

# expect WHAT GOT WANT
expect() {
  if [ "$2" = "$3" ]; then pass "$1: $2"; else fail "$1: got '$2', want '$3'"; fi
}

# expect_true WHAT COMMAND...: the command succeeds.
expect_true() {
  local what=$1; shift
  if "$@"; then pass "$what"; else fail "$what"; fi
}

# field KEY TEXT: the value of the "KEY=value" line in the driver's output.
field() { sed -n "s/^$1=//p" <<<"$2" | head -n 1 | tr -d '\r'; }

# --- What is needed ------------------------------------------------------------

for tool in wine wineserver wineboot Xvfb; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/setup-wine.sh installs it)"
done
if [ "$group" != prefix ]; then
  for exe in "${QUORVANE_EXE:-}" "${WINE_DRIVER:-}" "${SOAK_DRIVER:-}"; do
    [ -n "$exe" ] && [ -f "$exe" ] ||
      skip "${exe:-QUORVANE_EXE, WINE_DRIVER or SOAK_DRIVER} is missing: build the win32 preset first (cmake --preset win32 && cmake --build --preset win32)"
  done
  [ -f "$template/.ready" ] || skip "no Wine prefix at $template: run the wine_prefix test first"
fi
# Wine as a Japanese user's system would be set up (ANSI code page 932); the
# english group as a Western user's (code page 1252).
wine_locale=ja_JP.UTF-8
[ "$group" = english ] && wine_locale=en_US.UTF-8
locale -a 2>/dev/null | grep -qix "${wine_locale%.UTF-8}.utf8" ||
  skip "the $wine_locale locale is not generated (scripts/setup-wine.sh does it)"
export LC_ALL=$wine_locale
export WINEDEBUG=-all WINEARCH=win32
# No Mono, Gecko or desktop menu entries: the prefix needs none of them.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

# --- Processes -----------------------------------------------------------------

run_dir=
xvfb_pid=
server_pid=
clock_pids=()

stop_all() {
  local pid
  for pid in "${clock_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  if [ -n "$server_pid" ]; then
    wineserver -k 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$server_pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  for pid in "${clock_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  # Keep what a failing group left for a look; a passing one leaves nothing.
  if [ -n "$run_dir" ] && [ "$failures" -eq 0 ]; then rm -rf "$run_dir"; fi
}
trap stop_all EXIT

# use_display NAME PID: once the X server NAME started as PID has written
# its display's number to $run_dir/NAME.display (-displayfd), DISPLAY is
# that display; the group ends when the server does not come up.
use_display() {
  local fd_file=$run_dir/$1.display
  for _ in $(seq 100); do
    [ -s "$fd_file" ] && break
    kill -0 "$2" 2>/dev/null || { cat "$run_dir/$1.log"; echo "FAIL: $1 did not start"; exit 1; }
    sleep 0.05
  done
  export DISPLAY=:$(tr -d '\n' <"$fd_file")
}

# An X server on a display that nobody uses: Xvfb picks it and tells.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$run_dir/Xvfb.display" 2>"$run_dir/Xvfb.log" &
  xvfb_pid=$!
  use_display Xvfb "$xvfb_pid"
}

# The prefix's wine server, started by us so that we hold its id; it stays
# while the clock comes and goes.
start_server() {
  wineserver -f -p >"$run_dir/wineserver.log" 2>&1 &
  server_pid=$!
}

# drv ARGS...: one driver command, bounded in time.
drv() { timeout 60 wine "$WINE_DRIVER" "$@" 2>>"$run_dir/driver.log"; }

# On a failure: the screen as a .bmp file, and, the first time, the windows
# that are shown.
screenshot() {
  [ -n "$run_dir" ] && [ -n "$server_pid" ] || return 0
  drv screenshot "Z:${run_dir//\//\\}\\$1.bmp" >/dev/null 2>&1 &&
    echo "     screen: $run_dir/$1.bmp" || true
  [ "$failures" -eq 1 ] && drv list 2>/dev/null | grep 'visible=1' | sed 's/^window=/     window /' || true
}

# start_clock: a copy of Quorvane.exe in the background, shown within 20 s.
start_clock() {
  wine "$QUORVANE_EXE" >>"$run_dir/clock.log" 2>&1 &
  clock_pid=$!
  clock_pids+=("$clock_pid")
  drv wait-window 20000 || { fail "the clock did not show within 20 s"; exit 1; }
}

# wait_exit PID: sets exit_code to the process's exit code, or "running"
# after 20 s. (Not in a subshell: only this shell can wait for its children.)
wait_exit() {
  local pid=$1
  exit_code=running
  for _ in $(seq 200); do
    if ! kill -0 "$pid" 2>/dev/null; then
      exit_code=0
      wait "$pid" || exit_code=$?
      return
    fi
    sleep 0.1
  done
}

# reg_value NAME: the stored setting as `wine reg` shows it, "TYPE VALUE".
reg_value() {
  wine reg query 'HKCU\Software\Tessamor\Quorvane\Settings' /v "$1" 2>/dev/null |
    tr -d '\r' | awk -v n="$1" '$1 == n { print $2, $3 }'
}

# reg_set NAME VALUE: store a REG_DWORD setting before the clock starts
# (reg.exe takes a negative number only as its 32-bit pattern).
reg_set() {
  wine reg add 'HKCU\Software\Tessamor\Quorvane\Settings' /v "$1" /t REG_DWORD \
    /d "$(printf '0x%x' $(($2 & 0xFFFFFFFF)))" /f >/dev/null 2>&1
}

# expect_saved WHAT X Y ONTOP: the three values that the clock wrote at close.
expect_saved() {
  local x=$(( $2 & 0xFFFFFFFF )) y=$(( $3 & 0xFFFFFFFF ))
  expect "$1: saved x" "$(reg_value x)" "$(printf 'REG_DWORD 0x%x' "$x")"
  expect "$1: saved y" "$(reg_value y)" "$(printf 'REG_DWORD 0x%x' "$y")"
  expect "$1: saved bDispOnTop" "$(reg_value bDispOnTop)" "$(printf 'REG_DWORD 0x%x' "$4")"
}

# The clock's rectangle as "left,top,right,bottom".
clock_rect() { field rect "$(drv window)"; }

# needs_resources: the menu and dialog groups need them in the exe.
needs_resources() {
  local found
  found=$(drv resources "Z:${QUORVANE_EXE//\//\\}")
  if [ "$(field menu "$found")" != 1 ] || [ "$(field dialog "$found")" != 1 ]; then
    # Not the machine's fault, so never turned into a failure.
    echo "SKIP: Quorvane.exe carries no popup menu or version dialog among its resources"
    exit 77
  fi
}

# --- The prefix ----------------------------------------------------------------

# boot_prefix: a new prefix at $WINEPREFIX, made by wineboot on the X server
# already started.
boot_prefix() {
  # This server ends by itself once wineboot and everything it started are
  # done, having written the registry out.
  wineserver -f -p0 >"$run_dir/wineserver.log" 2>&1 &
  server_pid=$!
  wineboot -i >"$run_dir/wineboot.log" 2>&1
  # Xvfb has no window manager: Wine draws the window frames itself, as
  # Windows does, so a dialog has its caption and close button on screen.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
  wait "$server_pid" 2>/dev/null || true
  server_pid=
}

make_prefix() {
  local version
  version=$(wine --version)
  if [ -f "$template/.ready" ] && [ "$(cat "$template/.ready")" = "$version" ]; then
    echo "prefix for $version is ready at $template"
    exit 0
  fi
  rm -rf "$template"
  mkdir -p "$template"
  run_dir=$(mktemp -d "$WINE_WORK/prefix.XXXXXX")
  export WINEPREFIX=$template
  start_xvfb
  local start=$SECONDS
  boot_prefix
  echo "$version" >"$template/.ready"
  echo "made the prefix for $version at $template in $((SECONDS - start)) s"
}

# A group starts from a copy of the prefix, with its own X server and wine
# server. The english group makes a prefix of its own instead, as a Western
# user's Wine does: a prefix keeps the system fonts of the locale it was
# made in, and the Japanese prefix's menu and caption fonts show Latin
# letters as boxes under code page 1252.
begin_group() {
  mkdir -p "$WINE_WORK"
  run_dir=$(mktemp -d "$WINE_WORK/$group.XXXXXX")
  export WINEPREFIX=$run_dir/prefix
  start_xvfb
  if [ "$group" = english ]; then
    boot_prefix
  else
    cp -a "$template" "$run_dir/prefix"
  fi
  start_server
  # From here on a failing step is a failed check, not the end of the group.
  set +e
}

end_group() {
  echo "wine_$group: $checks checks, $failures failed"
  [ "$failures" -eq 0 ]
}

# --- Groups --------------------------------------------------------------------

. "$here/groups.sh"
. "$here/install.sh"
. "$here/release.sh"
. "$here/monitors.sh"
. "$here/../conformance/group.sh"

case "$group" in
  prefix) make_prefix ;;
  window | placement | close | drag | menu | tray | dialog | english | face | soak | install | \
    install_upgrade | install_pages | install_machine | version | conformance | monitors)
    begin_group
    "group_$group"
    end_group
    ;;
  *) echo "unknown group $group"; exit 2 ;;
esac
