# Quorvane.exe as Windows and its tools see it without running it, sourced
# by run.sh: the version information through version.dll, the resources the
# program loads (those of res/quorvane.rc, byte for byte), the manifest, and
# the PE header as objdump reads it.

readonly VERSION_STRINGS="CompanyName=Tessamor
FileVersion=1.00
InternalName=Quorvane
LegalCopyright=Copyright (C) 2026 Tessamor
OriginalFilename=Quorvane.exe
ProductName=Quorvane
ProductVersion=1.00"

group_version() {
  local exe_w="Z:${QUORVANE_EXE//\//\\}" info
  info=$(drv version "$exe_w")
  expect "version info size (0 means none)" "$([ "$(field version_size "$info")" -gt 0 ] && echo some)" some
  expect "fixed part's signature" "$(field signature "$info")" 0xfeef04bd
  expect "file version" "$(field file_version "$info")" 1.0.0.1
  expect "product version" "$(field product_version "$info")" 1.0.0.1
  expect "file type (VFT_APP)" "$(field file_type "$info")" 1
  expect "file OS (VOS_NT_WINDOWS32)" "$(field file_os "$info")" 0x40004
  expect "file flags" "$(field file_flags "$info")" 0x0
  expect "translations: Japanese, then English, both UTF-16" "$(field translations "$info")" 041104b0,040904b0
  local block pair name
  for block in "041104b0 Quorvane アナログ時計" "040904b0 Quorvane analogue desk clock"; do
    while IFS= read -r pair; do
      name=${pair%%=*}
      expect "${block%% *} $name" "$(field "${block%% *}.$name" "$info")" "${pair#*=}"
    done <<<"$VERSION_STRINGS
FileDescription=${block#* }"
  done

  # The installer names the same version.
  if [ -f "${QUORVANE_SETUP:-}" ]; then
    local setup
    setup=$(drv version "Z:${QUORVANE_SETUP//\//\\}")
    expect "installer: file version" "$(field file_version "$setup")" 1.0.0.1
    expect "installer: product version" "$(field product_version "$setup")" 1.0.0.1
  fi

  # The resources the program loads are exactly those of res/quorvane.rc
  # (the host's compiled copy, QUORVANE_RES); beside them only the version
  # information and the manifest.
  local listed program_res
  listed=$(drv resource-list "$exe_w" | sed -n 's/^resource=//p' | tr -d '\r' | sort)
  program_res=$(python3 "$here/res_list.py" "$QUORVANE_RES" | sort)
  expect_true "resources: some in the compiled script" test -n "$program_res"
  expect "resources of quorvane.rc, unchanged" "$(grep -v -e '^16/' -e '^24/' <<<"$listed")" "$program_res"
  expect "besides them: version information (Japanese) and the manifest" \
    "$(grep -e '^16/' -e '^24/' <<<"$listed" | cut -d' ' -f1 | tr '\n' ' ')" "16/1/0411 24/1/0000 "

  # The manifest as it is stored: the committed file, and what it says.
  drv manifest "$exe_w" "Z:${run_dir//\//\\}\\manifest.xml"
  expect_true "manifest: resource 1 of type 24 is res/quorvane.manifest" cmp -s "$run_dir/manifest.xml" "$QUORVANE_MANIFEST"
  local said
  said=$(python3 - "$run_dir/manifest.xml" <<'PY'
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
v1, v3 = "{urn:schemas-microsoft-com:asm.v1}", "{urn:schemas-microsoft-com:asm.v3}"
compat = "{urn:schemas-microsoft-com:compatibility.v1}"
level = root.find(f"{v3}trustInfo/{v3}security/{v3}requestedPrivileges/{v3}requestedExecutionLevel")
print("level=" + (level.get("level") if level is not None else "none"))
print("ui_access=" + (level.get("uiAccess") if level is not None else "none"))
print("os=" + ",".join(e.get("Id") for e in root.iter(f"{compat}supportedOS")))
settings = root.find(f"{v3}application/{v3}windowsSettings")
def setting(tag):
    e = None if settings is None else next((c for c in settings if c.tag.endswith("}" + tag)), None)
    return "none" if e is None else e.text
print("dpi_aware=" + setting("dpiAware"))
print("dpi_awareness=" + setting("dpiAwareness"))
deps = [a.get("name") + " " + a.get("version") for a in root.iter(f"{v1}assemblyIdentity")]
print("dependency=" + ",".join(deps))
PY
)
  expect "manifest: execution level" "$(field level "$said")" asInvoker
  expect "manifest: uiAccess" "$(field ui_access "$said")" false
  expect "manifest: supportedOS Vista, 7, 8, 8.1, 10/11" "$(field os "$said")" \
    "{e2011457-1546-43c5-a5fe-008deee3d3f0},{35138b9a-5d96-4fbd-8e2d-a2440225f93a},{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38},{1f676c76-80e1-4239-95bb-83d0f6d0da78},{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"
  expect "manifest: dpiAware" "$(field dpi_aware "$said")" false
  expect "manifest: dpiAwareness" "$(field dpi_awareness "$said")" unaware
  expect "manifest: Common Controls 6" "$(field dependency "$said")" "Microsoft.Windows.Common-Controls 6.0.0.0"

  # The PE header, read by objdump: Vista's versions, as the manifest's
  # oldest system; fit for terminal services; no link time; the checksum
  # that Windows computes.
  local header
  header=$(i686-w64-mingw32-objdump -p "$QUORVANE_EXE")
  local -a rows=("MajorSubsystemVersion 6" "MinorSubsystemVersion 0" "MajorOSystemVersion 6"
                 "MinorOSystemVersion 0" "Subsystem 00000002" "Magic 010b")
  local row
  for row in "${rows[@]}"; do
    expect "PE header: ${row% *}" "$(awk -v k="${row% *}" '$1 == k { print $2 }' <<<"$header")" "${row#* }"
  done
  expect_true "PE header: TERMINAL_SERVICE_AWARE" grep -q TERMINAL_SERVICE_AWARE <<<"$header"
  expect "PE header: no link time" "$(sed -n 's/^Time\/Date[[:space:]]*//p' <<<"$header")" "Thu Jan  1 00:00:00 1970"
  expect "PE header: checksum as computed" "$(awk '$1 == "CheckSum" { print $2 }' <<<"$header")" \
    "$(python3 "$here/pe_checksum.py" "$QUORVANE_EXE")"
}
