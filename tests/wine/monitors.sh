# The monitors group, sourced by run.sh: Quorvane.exe under Wine on two
# monitors of different sizes, a 1920x1200 one with a 1920x1080 one on its
# right. Wine sees several monitors through Xinerama: Xephyr, nested on the
# group's Xvfb, lays its two screens side by side as one 3840x1200 root,
# and runs without RandR, which Wine would ask first (Xephyr's RandR shows
# one monitor, and so does Xvfb's, whose RandR 1.5 monitors set with
# `xrandr --setmonitor` Wine does not read). Wine's desktop window is then
# the primary monitor, as the host's layer makes it on RandR's monitors
# (tests/x11/monitors_test.cpp runs the same places there).

xephyr_pid=

stop_xephyr() {
  [ -n "$xephyr_pid" ] || return 0
  kill "$xephyr_pid" 2>/dev/null || true
  wait "$xephyr_pid" 2>/dev/null || true
}

# start_two_monitors: Xephyr on the group's X server; DISPLAY becomes its own.
start_two_monitors() {
  Xephyr -displayfd 4 +xinerama -extension RANDR -screen 1920x1200 -screen 1920x1080 \
    -nolisten tcp -noreset 4>"$run_dir/Xephyr.display" 2>"$run_dir/Xephyr.log" &
  xephyr_pid=$!
  use_display Xephyr "$xephyr_pid"
}

group_monitors() {
  command -v Xephyr >/dev/null || skip "Xephyr is not installed (scripts/setup.sh installs it)"
  trap 'stop_all; stop_xephyr' EXIT
  start_two_monitors
  start_clock
  local w
  w=$(drv window)
  expect "the desktop window is the primary monitor" "$(field desktop "$w")" 0,0,1920,1200
  expect "SM_CXSCREEN x SM_CYSCREEN" "$(field screen "$w")" 1920x1200
  expect "no stored place: the primary's bottom right" "$(field rect "$w")" 1820,1150,1870,1200
  drv send $WM_CLOSE 0 0 >/dev/null
  expect_closed "no stored place"
  # On the right monitor, and below it on none: neither is on the desktop.
  local c x y want
  for c in "1500 900 1500,900" "2500 500 1820,1150" "3000 1130 1820,1150"; do
    read -r x y want <<<"$c"
    reg_set x "$x"; reg_set y "$y"
    start_clock
    expect "stored $x,$y: starts at" "$(field rect "$(drv window)")" "$want,$((${want%,*} + 50)),$((${want#*,} + 50))"
    drv send $WM_CLOSE 0 0 >/dev/null
    expect_closed "stored $x,$y"
  done
}
