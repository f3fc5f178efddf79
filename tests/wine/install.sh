# The installer and the zip, sourced by run.sh: each install group on a fresh
# copy of the prefix with its own X server. QUORVANE_SETUP and QUORVANE_ZIP
# come from the win32 build (packaging/windows/).

readonly UNINSTALL_KEY='Software\Microsoft\Windows\CurrentVersion\Uninstall\Quorvane'

needs_packages() {
  [ -f "${QUORVANE_SETUP:-}" ] && [ -f "${QUORVANE_ZIP:-}" ] ||
    skip "no installer or zip at ${QUORVANE_SETUP:-QUORVANE_SETUP}: build the win32 preset with nsis installed (scripts/setup.sh)"
}

# win_folder VARIABLE: a Windows environment folder (%LOCALAPPDATA%...) as a
# path of this machine.
win_folder() { winepath -u "$(wine cmd /c echo "%$1%" 2>/dev/null | tr -d '\r')" 2>/dev/null; }

# key_value ROOT NAME: "TYPE DATA" of a value of the uninstall entry.
key_value() {
  wine reg query "$1\\$UNINSTALL_KEY" /v "$2" 2>/dev/null | tr -d '\r' |
    awk -v n="$2" '$1 == n { $1 = ""; sub(/^ +/, ""); print }'
}
key_exists() { wine reg query "$1\\$UNINSTALL_KEY" >/dev/null 2>&1; }

# What is on the prefix's C: drive, but for the temporary folders, which
# Wine and the uninstaller's own copy use.
drive_listing() {
  (cd "$WINEPREFIX/drive_c" && find . \( -ipath './windows/temp' -o -ipath './users/*/temp' \) -prune -o -print | sort)
}

# run_setup WHAT ARGS...: the installer, silent, bounded in time.
run_setup() { run_setup_ending "$1" 0 "${@:2}"; }

# run_setup_ending WHAT CODE ARGS...: the same, ending with CODE.
run_setup_ending() {
  local what=$1 want=$2 code=0
  shift 2
  timeout 120 wine "$QUORVANE_SETUP" /S "$@" >>"$run_dir/setup.log" 2>&1 || code=$?
  expect "$what: installer exit code" "$code" "$want"
}

# entries ROOT: how many entries under ROOT's Uninstall key name Quorvane.
entries() {
  wine reg query "$1\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall" 2>/dev/null | tr -d '\r' |
    grep -ci 'quorvane' || true
}

# expect_files WHAT DIR: the installed folder holds the build's exe and licence.
expect_files() {
  expect "$1: files in the folder" "$(ls "$2" | tr '\n' ' ')" "LICENSE.txt Quorvane.exe uninstall.exe "
  expect_true "$1: Quorvane.exe is the build's" cmp -s "$2/Quorvane.exe" "$QUORVANE_EXE"
  expect_true "$1: LICENSE.txt is the MIT licence" grep -q "^MIT License" "$2/LICENSE.txt"
}

# close_clock WHAT: the clock that the installer started, closed the saving way.
close_clock() {
  drv send $WM_CLOSE 0 0 >/dev/null
  expect_true "$1: closed" drv wait-gone 10000
}

# run_uninstall WHAT DIR ARGS...: the uninstaller, silent. It works from a
# copy of itself in the temporary folder and returns at once, so this waits
# until the folder and the uninstall entry are gone.
run_uninstall() {
  local what=$1 dir=$2 root=$3 code=0
  shift 3
  timeout 60 wine "$(winepath -w "$dir/uninstall.exe")" /S "$@" >>"$run_dir/setup.log" 2>&1 || code=$?
  expect "$what: uninstaller exit code" "$code" 0
  local done=0
  for _ in $(seq 300); do
    if [ ! -e "$dir" ] && ! key_exists "$root"; then done=1; break; fi
    sleep 0.1
  done
  expect "$what: uninstaller done within 30 s" "$done" 1
}

# expect_entry WHAT ROOT DIR: the Add/Remove Programs entry of an install in DIR.
expect_entry() {
  local what=$1 root=$2 windir
  windir=$(winepath -w "$3")
  expect "$what: DisplayName" "$(key_value "$root" DisplayName)" "REG_SZ Quorvane"
  expect "$what: DisplayVersion, from src/common/version.h" "$(key_value "$root" DisplayVersion)" "REG_SZ 1.00"
  expect "$what: Publisher" "$(key_value "$root" Publisher)" "REG_SZ Tessamor"
  expect "$what: DisplayIcon" "$(key_value "$root" DisplayIcon)" "REG_SZ $windir\\Quorvane.exe,0"
  expect "$what: InstallLocation" "$(key_value "$root" InstallLocation)" "REG_SZ $windir"
  expect "$what: UninstallString" "$(key_value "$root" UninstallString)" "REG_SZ \"$windir\\uninstall.exe\""
  expect "$what: QuietUninstallString" "$(key_value "$root" QuietUninstallString)" "REG_SZ \"$windir\\uninstall.exe\" /S"
  # Whole kilobytes: the exe, the licence and the uninstaller.
  local size kb
  size=$(key_value "$root" EstimatedSize)
  kb=$(( ($(stat -c %s "$3/Quorvane.exe") + $(stat -c %s "$3/LICENSE.txt") + $(stat -c %s "$3/uninstall.exe")) / 1024 ))
  expect "$what: EstimatedSize (KB)" "$size" "$(printf 'REG_DWORD 0x%x' "$kb")"
}

# expect_link WHAT FILE DIR: a shortcut to DIR's Quorvane.exe.
expect_link() {
  expect_true "$1: shortcut $(basename "$(dirname "$2")")/$(basename "$2")" test -f "$2"
  local target
  target="$(winepath -w "$3")\\Quorvane.exe"
  expect_true "$1: the shortcut starts $target" grep -aqF "$target" "$2"
}

# expect_installed_clock WHAT EXE X Y: the installed exe shows its window,
# which is then dragged to X, Y.
expect_installed_clock() {
  QUORVANE_EXE=$2 start_clock
  expect "$1: installed clock's class" "$(field class "$(drv window)")" QuorvaneClass
  drv drag 25 25 $(($3 + 25)) $(($4 + 25)) >/dev/null
  expect "$1: dragged to" "$(clock_rect)" "$3,$4,$(($3 + 50)),$(($4 + 50))"
}

# For the current user: without elevation into %LOCALAPPDATA%\Programs, a
# Start-menu shortcut, the entry in HKCU; with /STARTUP a Startup shortcut.
# The uninstaller closes the running clock, which saves its place, removes
# everything the installer made and keeps the settings unless asked.
group_install() {
  needs_packages
  local local_dir roaming dir menu startup before
  local_dir=$(win_folder LOCALAPPDATA)
  roaming=$(win_folder APPDATA)
  dir=$local_dir/Programs/Quorvane
  menu="$roaming/Microsoft/Windows/Start Menu/Programs/Quorvane.lnk"
  # Wine spells the folder StartUp; Windows, whose names ignore case, Startup.
  startup="$roaming/Microsoft/Windows/Start Menu/Programs/StartUp/Quorvane.lnk"
  before=$(drive_listing)

  run_setup "per user"
  expect_files "per user" "$dir"
  expect_link "per user" "$menu" "$dir"
  expect_true "per user: no Startup shortcut unless asked" test ! -e "$startup"
  expect_entry "per user" HKCU "$dir"
  expect_true "per user: no machine-wide entry" eval '! key_exists HKLM'

  expect_installed_clock "per user" "$dir/Quorvane.exe" 300 200
  # Installing again over a running clock: it is closed (and saves its
  # place) so that its exe can be replaced, and started again, in place.
  local first_pid=$clock_pid
  run_setup "again over the running clock"
  wait_exit "$first_pid"
  expect "again: the installer closed the clock" "$exit_code" 0
  expect_saved "again: closed by the installer" 300 200 1
  expect_files "again" "$dir"
  expect_entry "again" HKCU "$dir"
  expect "again: one Add/Remove entry, the user's" "$(entries HKCU) $(entries HKLM)" "1 0"
  expect_true "again: the clock runs again" drv wait-window 20000
  expect "again: at its saved place" "$(clock_rect)" "300,200,350,250"
  close_clock "again"

  # For every user, while this user's install is there: refused, with
  # nothing changed.
  run_setup_ending "for all users over the user's" 2 /ALLUSERS
  expect "for all users: still one entry, the user's" "$(entries HKCU) $(entries HKLM)" "1 0"
  expect_true "for all users: nothing in Program Files" test ! -e "$(win_folder ProgramFiles)/Quorvane"
  expect_files "for all users: the user's install" "$dir"

  expect_installed_clock "after the second install" "$dir/Quorvane.exe" 320 220
  run_uninstall "per user" "$dir" HKCU
  wait_exit "$clock_pid"
  expect "per user: the uninstaller closed the clock" "$exit_code" 0
  expect_saved "per user: closed by the uninstaller" 320 220 1
  expect_true "per user: Start-menu shortcut removed" test ! -e "$menu"
  expect "per user: C: drive as before the install" "$(diff <(echo "$before") <(drive_listing) | tr '\n' ' ')" ""

  run_setup "with /STARTUP" /STARTUP
  expect_link "with /STARTUP" "$startup" "$dir"
  run_uninstall "with /STARTUP" "$dir" HKCU /REMOVESETTINGS
  expect_true "with /STARTUP: Startup shortcut removed" test ! -e "$startup"
  local found
  found=$(drv reg)
  expect "/REMOVESETTINGS: the program's key removed" "$(field app_key "$found")" 0
  expect_true "/REMOVESETTINGS: Software\\Tessamor removed with it" eval '! wine reg query "HKCU\\Software\\Tessamor" >/dev/null 2>&1'
  expect "with /STARTUP: C: drive as before the install" "$(diff <(echo "$before") <(drive_listing) | tr '\n' ' ')" ""

  group_zip
}

# Installing again: into the folder the install is in, wherever that is; a
# folder given anew moves it, leaving nothing in the old one; the Startup
# shortcut follows each run's choice; /RUN starts the clock, and nothing
# else does.
group_install_upgrade() {
  needs_packages
  local tools=$WINEPREFIX/drive_c/Tools/Quorvane other=$WINEPREFIX/drive_c/Other/Quorvane default startup menu
  default=$(win_folder LOCALAPPDATA)/Programs/Quorvane
  startup="$(win_folder APPDATA)/Microsoft/Windows/Start Menu/Programs/StartUp/Quorvane.lnk"
  menu="$(win_folder APPDATA)/Microsoft/Windows/Start Menu/Programs/Quorvane.lnk"

  run_setup "into C:\\Tools" /STARTUP '/D=C:\Tools\Quorvane'
  expect_files "into C:\\Tools" "$tools"
  expect_entry "into C:\\Tools" HKCU "$tools"
  expect_link "into C:\\Tools, /STARTUP" "$startup" "$tools"
  expect_true "into C:\\Tools: no clock started unless asked (none within 2 s)" eval '! drv wait-window 2000'

  # Again, with no folder and no /STARTUP: the same folder, the shortcut gone.
  run_setup "again, no folder given"
  expect_files "again: the remembered folder" "$tools"
  expect_true "again: nothing in the default folder" test ! -e "$default"
  expect_entry "again" HKCU "$tools"
  expect_true "again, unticked: the Startup shortcut removed" test ! -e "$startup"
  expect_link "again: Start menu" "$menu" "$tools"

  # A new folder moves the install, and /RUN starts it.
  run_setup "moved to C:\\Other" /RUN '/D=C:\Other\Quorvane'
  expect_files "moved" "$other"
  expect_true "moved: the old folder removed" test ! -e "$tools"
  expect_entry "moved" HKCU "$other"
  expect "moved: one Add/Remove entry" "$(entries HKCU) $(entries HKLM)" "1 0"
  expect_link "moved: Start menu" "$menu" "$other"
  expect_true "/RUN: the clock runs" drv wait-window 20000
  close_clock "/RUN"

  run_uninstall "moved" "$other" HKCU
  expect_true "uninstalled: Start-menu shortcut removed" test ! -e "$menu"
  expect "uninstalled: no entry left" "$(entries HKCU) $(entries HKLM)" "0 0"
}

# The installer run by hand, in Japanese and in English: its pages in turn,
# every text fitting its control in the language's dialog font, and the
# clock started by the finish page's ticked choice.
group_install_pages() {
  needs_packages
  local run locale face points title name page skip
  local licence got
  for run in "ja_JP.UTF-8|ＭＳ Ｐゴシック|9|Quorvane 1.00 セットアップ|Quorvane は MIT ライセンスのもとで公開されています。" \
    "C.UTF-8|MS Shell Dlg|8|Quorvane 1.00 Setup|MIT License"; do
    IFS='|' read -r locale face points title licence <<<"$run"
    LC_ALL=$locale wine "$QUORVANE_SETUP" >>"$run_dir/setup.log" 2>&1 &
    clock_pids+=($!)
    skip=0
    for name in welcome licence options folder finish; do
      page=$(drv installer-page 20000 "$skip" "$face" "$points") || { fail "$locale: no $name page"; break; }
      expect "$locale $name page: caption" "$(field title "$page" | sed 's/ *$//')" "$title"
      expect "$locale $name page: texts that do not fit, of $(field measured "$page")" "$(field misfits "$page")" 0
      sed -n 's/^misfit=/     /p' <<<"$page"
      if [ "$name" = licence ]; then
        got=$(field licence "$page")
        expect "$locale licence page: the MIT licence, in the installer's language" "${got:0:${#licence}}" "$licence"
      fi
      skip=$(field page "$page")
      key $VK_RETURN
    done
    expect_true "$locale: the finish page started the clock" drv wait-window 20000
    close_clock "$locale"
  done
}

# For every user (/ALLUSERS): Program Files, the common Start menu, HKLM.
group_install_machine() {
  needs_packages
  local dir menu before
  dir=$(win_folder ProgramFiles)/Quorvane
  menu="$(win_folder ProgramData)/Microsoft/Windows/Start Menu/Programs/Quorvane.lnk"
  local common_startup user_startup
  common_startup="$(win_folder ProgramData)/Microsoft/Windows/Start Menu/Programs/StartUp/Quorvane.lnk"
  user_startup="$(win_folder APPDATA)/Microsoft/Windows/Start Menu/Programs/StartUp/Quorvane.lnk"
  before=$(drive_listing)

  run_setup "per machine" /ALLUSERS /STARTUP
  expect_files "per machine" "$dir"
  expect_link "per machine" "$menu" "$dir"
  expect_link "per machine, /STARTUP: every user's Startup folder" "$common_startup" "$dir"
  expect_true "per machine, /STARTUP: nothing in the user's own" test ! -e "$user_startup"
  expect_true "per machine: no clock started unless asked (none within 2 s)" eval '! drv wait-window 2000'
  expect_entry "per machine" HKLM "$dir"
  expect_true "per machine: no entry for the user alone" eval '! key_exists HKCU'
  expect_true "per machine: nothing in the user's programs folder" test ! -e "$(win_folder LOCALAPPDATA)/Programs/Quorvane"

  # For the user alone, while the machine's install is there: refused.
  run_setup_ending "for the user over the machine's" 2
  expect "for the user: still one entry, the machine's" "$(entries HKCU) $(entries HKLM)" "0 1"
  expect_true "for the user: nothing in the user's programs folder" test ! -e "$(win_folder LOCALAPPDATA)/Programs/Quorvane"

  expect_installed_clock "per machine" "$dir/Quorvane.exe" 500 400
  run_uninstall "per machine" "$dir" HKLM
  wait_exit "$clock_pid"
  expect "per machine: the uninstaller closed the clock" "$exit_code" 0
  expect_saved "per machine: settings kept" 500 400 1
  expect_true "per machine: Start-menu shortcut removed" test ! -e "$menu"
  expect_true "per machine: Startup shortcut removed" test ! -e "$common_startup"
  expect "per machine: C: drive as before the install" "$(diff <(echo "$before") <(drive_listing) | tr '\n' ' ')" ""
}

# The zip: one folder with the exe, the read-me and the licence, nothing
# else; the exe runs from where it is unpacked.
group_zip() {
  expect "zip: entries" "$(cmake -E tar tf "$QUORVANE_ZIP" | tr '\n' ' ')" \
    "Quorvane-1.00/ Quorvane-1.00/LICENSE.txt Quorvane-1.00/Quorvane.exe Quorvane-1.00/README.txt "
  local unpacked=$run_dir/unzipped
  mkdir -p "$unpacked"
  (cd "$unpacked" && cmake -E tar xf "$QUORVANE_ZIP")
  local top=$unpacked/Quorvane-1.00
  expect_true "zip: Quorvane.exe is the build's" cmp -s "$top/Quorvane.exe" "$QUORVANE_EXE"
  expect_true "zip: the read-me names the version" grep -q "^Quorvane 1.00 (Build no.01)" "$top/README.txt"
  local text
  for text in README.txt LICENSE.txt; do
    expect_true "zip: $text has Windows line ends only" eval "! grep -qv \$'\\r\$' \"\$top/\$text\""
  done
  expect_true "zip: LICENSE.txt is the MIT licence, Tessamor's" grep -q "^Copyright (c) 2026 Tessamor" "$top/LICENSE.txt"
  # What the read-me tells: the settings, starting with Windows, removal, the menu's language.
  local topic
  for topic in 'HKEY_CURRENT_USER\Software\Tessamor\Quorvane\Settings' bDispOnTop 'shell:startup' \
    'reg delete HKCU' 'Japanese Windows' 'MIT licence'; do
    expect_true "zip: the read-me tells $topic" grep -qF "$topic" "$top/README.txt"
  done
  QUORVANE_EXE=$top/Quorvane.exe start_clock
  expect "zip: the unpacked clock runs" "$(field class "$(drv window)")" QuorvaneClass
  close_clock "zip"
}
