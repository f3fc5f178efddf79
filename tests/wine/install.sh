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
run_setup() {
  local what=$1 code=0
  shift
  timeout 120 wine "$QUORVANE_SETUP" /S "$@" >>"$run_dir/setup.log" 2>&1 || code=$?
  expect "$what: installer exit code" "$code" 0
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
  # Whole kilobytes: the exe and the uninstaller.
  local size kb
  size=$(key_value "$root" EstimatedSize)
  kb=$(( ($(stat -c %s "$3/Quorvane.exe") + $(stat -c %s "$3/uninstall.exe")) / 1024 ))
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
  expect_true "per user: Quorvane.exe is the build's" cmp -s "$dir/Quorvane.exe" "$QUORVANE_EXE"
  expect_true "per user: uninstall.exe" test -f "$dir/uninstall.exe"
  expect "per user: files in the folder" "$(ls "$dir" | tr '\n' ' ')" "Quorvane.exe uninstall.exe "
  expect_link "per user" "$menu" "$dir"
  expect_true "per user: no Startup shortcut unless asked" test ! -e "$startup"
  expect_entry "per user" HKCU "$dir"
  expect_true "per user: no machine-wide entry" eval '! key_exists HKLM'

  expect_installed_clock "per user" "$dir/Quorvane.exe" 300 200
  # Installing again over a running clock: it is closed (and saves its
  # place) so that its exe can be replaced.
  local first_pid=$clock_pid
  run_setup "again over the running clock"
  wait_exit "$first_pid"
  expect "again: the installer closed the clock" "$exit_code" 0
  expect_saved "again: closed by the installer" 300 200 1
  expect_true "again: Quorvane.exe is the build's" cmp -s "$dir/Quorvane.exe" "$QUORVANE_EXE"
  expect "again: files in the folder" "$(ls "$dir" | tr '\n' ' ')" "Quorvane.exe uninstall.exe "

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

# For every user (/ALLUSERS): Program Files, the common Start menu, HKLM.
group_install_machine() {
  needs_packages
  local dir menu before
  dir=$(win_folder ProgramFiles)/Quorvane
  menu="$(win_folder ProgramData)/Microsoft/Windows/Start Menu/Programs/Quorvane.lnk"
  before=$(drive_listing)

  run_setup "per machine" /ALLUSERS
  expect_true "per machine: Quorvane.exe is the build's" cmp -s "$dir/Quorvane.exe" "$QUORVANE_EXE"
  expect "per machine: files in the folder" "$(ls "$dir" | tr '\n' ' ')" "Quorvane.exe uninstall.exe "
  expect_link "per machine" "$menu" "$dir"
  expect_entry "per machine" HKLM "$dir"
  expect_true "per machine: no entry for the user alone" eval '! key_exists HKCU'
  expect_true "per machine: nothing in the user's programs folder" test ! -e "$(win_folder LOCALAPPDATA)/Programs/Quorvane"

  expect_installed_clock "per machine" "$dir/Quorvane.exe" 500 400
  run_uninstall "per machine" "$dir" HKLM
  wait_exit "$clock_pid"
  expect "per machine: the uninstaller closed the clock" "$exit_code" 0
  expect_saved "per machine: settings kept" 500 400 1
  expect_true "per machine: Start-menu shortcut removed" test ! -e "$menu"
  expect "per machine: C: drive as before the install" "$(diff <(echo "$before") <(drive_listing) | tr '\n' ' ')" ""
}

# The zip: the exe and the read-me, nothing else; the exe runs from where it
# is unpacked.
group_zip() {
  expect "zip: entries" "$(cmake -E tar tf "$QUORVANE_ZIP" | sort | tr '\n' ' ')" "Quorvane.exe README.txt "
  local unpacked=$run_dir/unzipped
  mkdir -p "$unpacked"
  (cd "$unpacked" && cmake -E tar xf "$QUORVANE_ZIP")
  expect_true "zip: Quorvane.exe is the build's" cmp -s "$unpacked/Quorvane.exe" "$QUORVANE_EXE"
  expect_true "zip: the read-me names the version" grep -q "^Quorvane 1.00 (Build no.01)" "$unpacked/README.txt"
  expect_true "zip: the read-me has Windows line ends" grep -q $'\r$' "$unpacked/README.txt"
}
