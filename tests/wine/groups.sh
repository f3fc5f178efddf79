# The groups of checks, sourced by run.sh: one function per group, each on a
# fresh copy of the prefix with its own X server.

readonly WM_CLOSE=0x10 WM_QUERYENDSESSION=0x11 WM_COMMAND=0x111 WM_TRAYNOTIFY=0x8064
readonly WM_LBUTTONDOWN=0x201 WM_RBUTTONDOWN=0x204 WM_RBUTTONUP=0x205 WM_LBUTTONDBLCLK=0x203
readonly IDM_EXIT=40003
readonly VK_RETURN=0x0D VK_ESCAPE=0x1B VK_APPS=0x5D VK_T=0x54 VK_A=0x41 VK_X=0x58
readonly STYLE_SHOWN=0x94000000  # WS_POPUP | WS_VISIBLE, and WS_CLIPSIBLINGS, which the platform adds to every top-level window
readonly EX_TOOL=0x00000080 EX_TOOL_TOPMOST=0x00000088

# expect_closed WHAT: the clock's process has ended with 0 and its window is gone.
expect_closed() {
  wait_exit "$clock_pid"
  expect "$1: exit code" "$exit_code" 0
  expect "$1: windows left" "$(field count "$(drv window)")" 0
}

# key VK: a key pressed and released.
key() { drv key "$1" down && drv key "$1" up; }

# The window itself, a fresh prefix, and a second copy.
group_window() {
  local found
  found=$(drv reg)
  expect "fresh prefix: program key" "$(field app_key "$found")" 0

  start_clock
  local w desktop
  w=$(drv window)
  desktop=$(field desktop "$w")
  expect "class" "$(field class "$w")" QuorvaneClass
  expect "window size" "$(field size "$w")" 50x50
  expect "client size" "$(field client "$w")" 50x50
  expect "style" "$(field style "$w")" "$(printf '0x%08x' $STYLE_SHOWN)"
  expect "extended style (on top by default)" "$(field exstyle "$w")" "$(printf '0x%08x' $EX_TOOL_TOPMOST)"
  expect "no title" "$(field title_length "$w")" 0
  IFS=, read -r _ _ dright dbottom <<<"$desktop"
  expect "default place" "$(field rect "$w")" "$((dright - 100)),$((dbottom - 50)),$((dright - 50)),$dbottom"

  found=$(drv reg)
  expect "key made at start-up" "$(field app_key "$found")" 1
  expect "Settings made at start-up" "$(field settings_key "$found")" 1
  expect "no values while running" "$(field x "$found") $(field y "$found") $(field bDispOnTop "$found")" "absent absent absent"

  # A second copy ends at once, with 0, and shows nothing; the first runs on.
  local first second_code
  first=$(field hwnd "$w")
  second_code=0
  timeout 20 wine "$QUORVANE_EXE" >>"$run_dir/clock.log" 2>&1 || second_code=$?
  expect "second copy: exit code" "$second_code" 0
  w=$(drv window)
  expect "second copy: clock windows" "$(field count "$w")" 1
  expect "second copy: the first window stays" "$(field hwnd "$w")" "$first"
  expect_true "second copy: the first process runs on" kill -0 "$clock_pid"
  expect "second copy: the first answers" "$(field result "$(drv send 0x113 0 0)")" 0

  drv send $WM_CLOSE 0 0 >/dev/null
  expect_closed "WM_CLOSE"
  expect_saved "first close" $((dright - 100)) $((dbottom - 50)) 1

  # A second copy starts once the first has ended.
  start_clock
  expect "start after close: place" "$(clock_rect)" "$((dright - 100)),$((dbottom - 50)),$((dright - 50)),$dbottom"
  drv send $WM_CLOSE 0 0 >/dev/null
  expect_closed "second run"
}

# Stored places and bands: a place that leaves any pixel of the clock on the
# desktop is used as it is; one that leaves none starts it at the default
# place, which the close then saves.
group_placement() {
  local w desktop dright dbottom
  # Partly off the left edge; one pixel on at the bottom right; wholly below
  # and right of the desktop; wholly above and left of it.
  local -a cases=("-30 700 0 1" "1023 767 1 1" "2000 1500 5 0" "-400 -300 1 0")
  local c x y ontop kept want_x want_y
  for c in "${cases[@]}"; do
    read -r x y ontop kept <<<"$c"
    reg_set x "$x"; reg_set y "$y"; reg_set bDispOnTop "$ontop"
    start_clock
    w=$(drv window)
    desktop=$(field desktop "$w")
    IFS=, read -r _ _ dright dbottom <<<"$desktop"
    want_x=$x; want_y=$y
    [ "$kept" -eq 0 ] && { want_x=$((dright - 100)); want_y=$((dbottom - 50)); }
    expect "stored $x,$y: place" "$(field rect "$w")" "$want_x,$want_y,$((want_x + 50)),$((want_y + 50))"
    local want=$EX_TOOL_TOPMOST
    [ "$ontop" -eq 0 ] && want=$EX_TOOL
    expect "stored bDispOnTop $ontop: extended style" "$(field exstyle "$w")" "$(printf '0x%08x' "$want")"
    expect "stored $x,$y: the value stays while it runs" "$(reg_value x)" "$(printf 'REG_DWORD 0x%x' $((x & 0xFFFFFFFF)))"
    drv send $WM_CLOSE 0 0 >/dev/null
    expect_closed "stored $x,$y"
    expect_saved "stored $x,$y" "$want_x" "$want_y" "$ontop"
  done
}

# Each road to the end closes the clock and saves where it was moved to.
group_close() {
  local road rect left top target=300
  for road in WM_CLOSE WM_QUERYENDSESSION IDM_EXIT; do
    start_clock
    target=$((target + 100))
    drv drag 25 25 "$target" 300 >/dev/null
    rect=$(clock_rect)
    IFS=, read -r left top _ <<<"$rect"
    case $road in
      WM_CLOSE) drv post $WM_CLOSE 0 0 ;;
      WM_QUERYENDSESSION)
        # Closed and saved before the answer comes back.
        local answer
        answer=$(field result "$(drv send $WM_QUERYENDSESSION 0 0)")
        expect "$road: gone when answered" "$(field count "$(drv window)")" 0
        # The answer is default processing's, for a window already destroyed:
        # the platform's affair, shown but not checked.
        echo "     $road answered $answer"
        ;;
      IDM_EXIT)
        # The command returns only once the window has been destroyed.
        drv send $WM_COMMAND $IDM_EXIT 0 >/dev/null
        expect "$road: gone when the command returns" "$(field count "$(drv window)")" 0
        ;;
    esac
    expect_closed "$road"
    expect_saved "$road" "$left" "$top" 1
  done
}

# A drag by real mouse input: the window follows the cursor's travel and is
# held inside the desktop at every edge.
group_drag() {
  start_clock
  local w desktop dleft dtop dright dbottom
  w=$(drv window)
  desktop=$(field desktop "$w")
  IFS=, read -r dleft dtop dright dbottom <<<"$desktop"
  local left top
  IFS=, read -r left top _ <<<"$(field rect "$w")"

  # Through the middle, hard against each edge, back off the edge at once
  # (the travel against the edge is lost) and into each corner.
  local path="400 300  0 300  10 300  10 0  10 40  1023 40  1023 767  600 500  0 0  1023 767"
  local out
  out=$(drv drag 25 25 $path)
  local cx=$((left + 25)) cy=$((top + 25)) step cursor window px py
  while read -r step; do
    cursor=${step#cursor=}; cursor=${cursor%% *}
    window=${step##*window=}
    IFS=, read -r px py <<<"$cursor"
    # The rule, computed here on its own: move by the travel, then the
    # upper-left edge, then the lower-right one, which wins.
    left=$((left + px - cx)); top=$((top + py - cy))
    [ "$left" -lt "$dleft" ] && left=$dleft
    [ $((left + 50)) -gt "$dright" ] && left=$((dright - 50))
    [ "$top" -lt "$dtop" ] && top=$dtop
    [ $((top + 50)) -gt "$dbottom" ] && top=$((dbottom - 50))
    cx=$px; cy=$py
    expect "cursor at $cursor: window" "$window" "$left,$top"
  done < <(sed -n 's/^step=//p' <<<"$out" | tr -d '\r')
  expect "ends in the bottom-right corner" "$left,$top" "$((dright - 50)),$((dbottom - 50))"

  # A press and release without a move leaves it in place.
  drv drag 10 10 >/dev/null
  expect "click without a move" "$(clock_rect)" "$left,$top,$((left + 50)),$((top + 50))"

  drv drag 25 25 300 200 >/dev/null
  IFS=, read -r left top _ <<<"$(clock_rect)"
  drv send $WM_CLOSE 0 0 >/dev/null
  expect_closed "after the drag"
  expect_saved "after the drag" "$left" "$top" 1
  # The next start puts it where it was left.
  start_clock
  expect "next start" "$(clock_rect)" "$left,$top,$((left + 50)),$((top + 50))"
}

# menu_at WHAT X Y CHECKED: a popup shows with its top-left corner at (X, Y),
# the always-on-top item checked (1) or not (0).
menu_at() {
  local m
  m=$(drv menu 3000) || { fail "$1: no popup menu"; return; }
  expect "$1: menu corner" "$(field menu "$m")" "$2,$3"
  local marked
  marked=$(field check_pixels "$m")
  expect "$1: check mark" "$([ "${marked:-0}" -gt 0 ] && echo 1 || echo 0)" "$4"
}

# menu_shows UNLIKE LABEL...: the open popup shows each label, as the
# platform draws menu items, and not UNLIKE, a label it does not have (which
# would be found too where every letter is drawn as the same box).
menu_shows() {
  local shown i=0 label
  shown=$(drv menu-texts "$@")
  for label in "$@"; do
    i=$((i + 1))
    if [ $i -eq 1 ]; then
      expect "menu does not show $label" "$(field label1 "$shown")" 0
    else
      expect "menu shows $label" "$(field label$i "$shown")" 1
    fi
  done
}

no_menu() {
  if drv menu 700 >/dev/null; then fail "$1: a menu opened"; key $VK_ESCAPE; else pass "$1: no menu"; fi
}

expect_band() { expect "$1: extended style" "$(field exstyle "$(drv window)")" "$(printf '0x%08x' "$2")"; }

# The popup from the tray icon, a right-click and the Apps key; always on
# top switched from it and back.
group_menu() {
  needs_resources
  reg_set bDispOnTop 5
  reg_set x 400; reg_set y 300
  start_clock
  expect_band "stored 5" $EX_TOOL_TOPMOST

  # The tray icon, clicked where Wine's notification area shows it: a left
  # click or a right press opens nothing, the right release opens the popup
  # at the cursor.
  local tray icon_x icon_y
  tray=$(drv tray)
  expect "tray icon shown" "$(field tray_visible "$tray")" 1
  expect "tray icon: the 16 x 16 image, its clear column and row left out" "$(field icon_size "$tray")" 15x15
  IFS=, read -r icon_x icon_y <<<"$(field icon "$tray")"
  drv cursor "${icon_x:-0}" "${icon_y:-0}" >/dev/null
  drv button left down; drv button left up
  no_menu "left click on the tray icon"
  drv button right down
  no_menu "right press on the tray icon"
  drv button right up
  menu_at "right-click on the tray icon" "$icon_x" "$icon_y" 1
  menu_shows "終止(&X)" "常に最前面に表示(&T)" "ﾊﾞｰｼﾞｮﾝ情報(&A)" "終了(&X)"
  key $VK_ESCAPE
  drv menu-gone 2000 || fail "Esc closes the menu"

  # The notification itself: only wParam 1 with a right-button release
  # opens the popup, at the cursor.
  drv cursor 200 150 >/dev/null
  local n
  for n in "2 $WM_RBUTTONUP" "1 $WM_LBUTTONDOWN" "1 $WM_LBUTTONDBLCLK" "1 $WM_RBUTTONDOWN"; do
    drv post $WM_TRAYNOTIFY $n
    no_menu "tray notification $n"
  done
  drv post $WM_TRAYNOTIFY 1 $WM_RBUTTONUP
  menu_at "tray notification" 200 150 1
  key $VK_T
  drv menu-gone 2000 || fail "menu closes on its accelerator"
  expect_band "switched off from the tray menu" $EX_TOOL

  # A right-click on the clock: nothing on the press, the popup at the release point.
  drv cursor 410 320 >/dev/null
  drv button right down
  no_menu "right button pressed"
  drv button right up
  menu_at "right-click" 410 320 0
  key $VK_T
  drv menu-gone 2000 || fail "menu closes on its accelerator"
  expect_band "switched back on" $EX_TOOL_TOPMOST

  # The Apps key, with the clock focused by a click: nothing while it is
  # down, the popup at the clock's corner when it is released.
  drv drag 25 25 >/dev/null
  drv cursor 200 150 >/dev/null
  drv key $VK_APPS down
  no_menu "Apps key held"
  drv key $VK_APPS up
  menu_at "Apps key" 400 300 1
  key $VK_ESCAPE
  drv menu-gone 2000 || fail "Esc closes the menu"
  expect_band "Esc changes nothing" $EX_TOOL_TOPMOST
  drv key $VK_APPS down
  drv key $VK_APPS up
  menu_at "Apps key again" 400 300 1
  key $VK_T
  drv menu-gone 2000 || fail "menu closes on its accelerator"
  expect_band "switched off from the Apps menu" $EX_TOOL

  # Exit from the menu saves the flag as the toggles left it.
  drv cursor 200 150 >/dev/null
  drv post $WM_TRAYNOTIFY 1 $WM_RBUTTONUP
  menu_at "tray icon for Exit" 200 150 0
  key $VK_X
  expect_closed "Exit from the menu"
  expect_saved "Exit from the menu" 400 300 0
  # The notification area empties: its window goes once it holds no icon.
  local gone=0
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    [ "$(field tray_visible "$(drv tray)")" = 0 ] && { gone=1; break; }
    sleep 0.2
  done
  expect "tray icon removed" "$gone" 1
}

# tray_shown WANT: waits up to 2 s until the notification area is shown (1)
# or gone (0); prints what it was last.
tray_shown() {
  local seen
  for _ in $(seq 20); do
    seen=$(field tray_visible "$(drv tray)")
    [ "$seen" = "$1" ] && break
    sleep 0.1
  done
  echo "$seen"
}

# The icon after the shell restarts. Wine's own tray host neither restarts
# apart from its desktop nor says when an X tray comes, so the driver plays
# the new shell: it takes the icon away, as a shell that ended takes every
# icon with it, and broadcasts "TaskbarCreated" as a shell that starts does.
group_tray() {
  needs_resources
  reg_set x 400; reg_set y 300
  start_clock
  expect "tray icon shown" "$(tray_shown 1)" 1
  local out tray icon_x icon_y
  out=$(drv shell-restart lost)
  expect "the old shell's icon taken away" "$(field deleted "$out")" 1
  expect "TaskbarCreated broadcast" "$(field broadcast "$out")" 1
  expect "the icon is back" "$(tray_shown 1)" 1
  tray=$(drv tray)
  expect "one icon, the 16 x 16 image" "$(field icon_size "$tray")" 15x15
  IFS=, read -r icon_x icon_y <<<"$(field icon "$tray")"
  drv cursor "${icon_x:-0}" "${icon_y:-0}" >/dev/null
  drv button right down; drv button right up
  menu_at "right-click on the icon that came back" "$icon_x" "$icon_y" 1
  key $VK_ESCAPE
  drv menu-gone 2000 || fail "Esc closes the menu"
  # A shell that kept the icon: the clock's second add is refused, and the
  # icon stays one.
  out=$(drv shell-restart)
  expect "TaskbarCreated broadcast again" "$(field broadcast "$out")" 1
  sleep 0.5
  tray=$(drv tray)
  expect "still shown" "$(field tray_visible "$tray")" 1
  expect "still one icon" "$(field icon_size "$tray")" 15x15
  drv send $WM_COMMAND $IDM_EXIT 0 >/dev/null
  expect_closed "Exit after the restarts"
  expect "the icon goes with the clock" "$(tray_shown 0)" 0
}

# open_dialog [FACE POINTS]: the version dialog through the tray menu; the
# template's font when it is not the Japanese one.
open_dialog() {
  drv post $WM_TRAYNOTIFY 1 $WM_RBUTTONUP
  drv menu 3000 >/dev/null || { fail "no popup menu for the version dialog"; return 1; }
  key $VK_A
  dialog=$(drv dialog 5000 "$@") || { fail "the version dialog did not open"; return 1; }
}

# expect_dialog_lines: the open dialog ($dialog, from open_dialog) of a clock
# at 300, 200 shows its two lines, each on one line, with the focus on OK.
expect_dialog_lines() {
  expect "version line" "$(field appname "$dialog")" "Quorvane  Ver.1.00 (Build no.01)"
  expect "copyright line" "$(field copyright "$dialog")" "Copyright (C) 2026 Tessamor"
  local line fits
  for line in appname copyright; do
    fits=$(field ${line}_fits "$dialog")
    expect "$line text fits one line of its control, ${fits#* }" "${fits%% *}" 1
  done
  expect "OK has the focus" "$(field focus "$dialog")" 1
  expect "placed at the clock's corner" "$(field dialog_client "$dialog")" "300,200"
}

# The version dialog.
group_dialog() {
  needs_resources
  reg_set x 300; reg_set y 200
  start_clock
  local dialog
  open_dialog || return 0
  expect "owned by the clock" "$(field owner_is_clock "$dialog")" 1
  expect "the clock is disabled" "$(field clock_enabled "$dialog")" 0
  expect "caption" "$(field caption "$dialog")" "ﾊﾞｰｼﾞｮﾝ情報"
  expect "caption read as ANSI (code page 932)" "$(field caption_a "$dialog")" "ﾊﾞｰｼﾞｮﾝ情報"
  expect_dialog_lines

  key $VK_ESCAPE
  if drv dialog-gone 700; then fail "Esc closed the dialog"; else pass "Esc leaves the dialog open"; fi

  # The face goes on ticking under the dialog: moved aside, it shows the
  # time twice over, a second apart.
  drv move-dialog 600 100
  local first second
  first=$(drv capture); sleep 1.1; second=$(drv capture)
  printf '%s\n' "$first" >"$run_dir/tick1.txt"
  printf '%s\n' "$second" >"$run_dir/tick2.txt"
  expect_true "ticking: the face changes" test "$(grep '^row' <<<"$first")" != "$(grep '^row' <<<"$second")"
  expect_true "ticking: first picture is the host's" "$HOST_FACE" --or-second-before "$run_dir/tick1.txt" "$run_dir/tick1"
  expect_true "ticking: second picture is the host's" "$HOST_FACE" --or-second-before "$run_dir/tick2.txt" "$run_dir/tick2"

  key $VK_RETURN
  expect_true "Enter ends it" drv dialog-gone 3000
  expect "the clock is enabled again" "$(field enabled "$(drv window)")" 1

  open_dialog || return 0
  drv click-close >/dev/null
  expect_true "the close button ends it" drv dialog-gone 3000

  drv send $WM_CLOSE 0 0 >/dev/null
  expect_closed "after the dialog"
}

# A Western user's system (en_US.UTF-8, ANSI code page 1252): the English
# menu and dialog, with the same accelerators, and a caption every code page
# can show. The screens are kept in $WINE_WORK for a person to look at.
group_english() {
  needs_resources
  reg_set x 300; reg_set y 200
  start_clock
  drv cursor 200 150 >/dev/null
  drv post $WM_TRAYNOTIFY 1 $WM_RBUTTONUP
  menu_at "tray menu" 200 150 1
  menu_shows "Always on T&ip" "Always on &Top" "&About Quorvane" "E&xit"
  drv screenshot "Z:${WINE_WORK//\//\\}\\english-menu.bmp" >/dev/null
  key $VK_T
  drv menu-gone 2000 || fail "menu closes on its accelerator"
  expect_band "switched off from the English menu" $EX_TOOL

  local dialog
  open_dialog "MS Shell Dlg" 8 || return 0
  expect "caption" "$(field caption "$dialog")" "About Quorvane"
  expect "caption read as ANSI (code page 1252)" "$(field caption_a "$dialog")" "About Quorvane"
  expect_dialog_lines
  drv screenshot "Z:${WINE_WORK//\//\\}\\english-dialog.bmp" >/dev/null
  key $VK_RETURN
  expect_true "Enter ends it" drv dialog-gone 3000

  drv post $WM_TRAYNOTIFY 1 $WM_RBUTTONUP
  drv menu 3000 >/dev/null || fail "no popup menu for Exit"
  key $VK_X
  expect_closed "Exit from the English menu"
  expect_saved "Exit from the English menu" 300 200 0
}

# The face as the screen shows it, against the host's picture of the same
# time, over several runs whose local times lie apart: each run's time zone
# moves the hours and minutes, the captures a second apart the second hand.
group_face() {
  local lines
  lines=$(drv lines)
  printf '%s\n' "$lines" >"$run_dir/lines.txt"
  expect_true "every line a hand can draw is drawn alike" "$HOST_FACE" --lines "$run_dir/lines.txt"

  local zone capture n=0 matched=0
  for zone in XXX-00:00 XXX-03:17 XXX-07:41 XXX-10:53 XXX+05:29 XXX+09:06; do
    TZ=$zone start_clock
    for _ in 1 2 3; do
      n=$((n + 1))
      capture=$(TZ=$zone drv capture redraw) || { fail "capture $n"; continue; }
      printf '%s\n' "$capture" >"$run_dir/face$n.txt"
      if "$HOST_FACE" "$run_dir/face$n.txt" "$run_dir/face$n"; then matched=$((matched + 1)); else fail "face $n"; fi
      sleep 0.7
    done
    drv send $WM_CLOSE 0 0 >/dev/null
    wait_exit "$clock_pid"
    expect "run in $zone ends" "$exit_code" 0
  done
  expect "faces identical to the host's" "$matched of $n" "$n of $n"
}

# A short soak: the clock kept busy from outside for 45 seconds (posted timer
# messages far faster than its own, exposes, drags, popup menus) while its
# GDI and USER object counts and its memory must stay flat once settled.
# tests/wine/soak/run.sh runs the same for ten minutes.
group_soak() {
  # Into a file, not through a pipe: the prefix's services, started by this
  # first program, would hold a pipe open after the driver ends.
  local code=0
  timeout 150 wine "$SOAK_DRIVER" "Z:${QUORVANE_EXE//\//\\}" 45 15 >"$run_dir/soak.out" 2>&1 || code=$?
  tr -d '\r' <"$run_dir/soak.out" >"$run_dir/soak.log"
  sed 's/^/     /' "$run_dir/soak.log"
  expect "soak driver exit code" "$code" 0
  expect "soak verdict" "$(tail -n 1 "$run_dir/soak.log")" "wine-soak: flat"
}
