; The installer of Quorvane.exe, made with makensis from the win32 build
; (packaging/windows/CMakeLists.txt passes VERSION, BUILD, EXE, ICON and
; OUTFILE). Read as UTF-8 (makensis -INPUTCHARSET UTF8).
;
; By default it installs for the current user, without elevation, into
; %LOCALAPPDATA%\Programs\Quorvane; /ALLUSERS installs for every user into
; Program Files\Quorvane, elevating when it must. Silent installs (/S) take
; /STARTUP for the shortcut in the user's Startup folder, which the page of
; choices leaves unticked. The uninstaller closes a running clock the way its
; Exit command does, so it saves its place, and keeps the user's settings
; under HKCU\Software\Tessamor\Quorvane unless asked (/REMOVESETTINGS).

Unicode true
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh
!include Sections.nsh
!include WinMessages.nsh

!define UNINST_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quorvane"
!define SETTINGS_KEY "Software\Tessamor\Quorvane"
!define CLOCK_CLASS "QuorvaneClass"
!define USER_DIR "$LOCALAPPDATA\Programs\Quorvane"

Name "Quorvane ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "${USER_DIR}"
BrandingText "Quorvane ${VERSION} (Build no.${BUILD})"
ShowInstDetails nevershow
ShowUninstDetails nevershow

VIProductVersion "${VERSION}.0.${BUILD}"
VIAddVersionKey /LANG=0 "ProductName" "Quorvane"
VIAddVersionKey /LANG=0 "CompanyName" "Tessamor"
VIAddVersionKey /LANG=0 "LegalCopyright" "Copyright (C) 2026 Tessamor"
VIAddVersionKey /LANG=0 "FileDescription" "Quorvane ${VERSION} setup"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"

Var AllUsers  ; 1 when the install is the machine's, in Program Files

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_COMPONENTSPAGE_NODESC
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Japanese"

LangString StartupSection ${LANG_ENGLISH} "Start Quorvane when I sign in"
LangString StartupSection ${LANG_JAPANESE} "サインイン時に Quorvane を起動する"
LangString SettingsSection ${LANG_ENGLISH} "Also remove my settings (place, always on top)"
LangString SettingsSection ${LANG_JAPANESE} "設定 (位置、常に最前面) も削除する"
LangString ElevationFailed ${LANG_ENGLISH} "Installing for all users needs an administrator."
LangString ElevationFailed ${LANG_JAPANESE} "すべてのユーザー用のインストールには管理者の権限が必要です。"

; --- Shared by the installer and the uninstaller ----------------------------------

!macro SHARED_FUNCTIONS un
; Closes a running clock with WM_CLOSE, the road that saves its place, and
; waits up to five seconds for its window to go.
Function ${un}CloseClock
  FindWindow $0 "${CLOCK_CLASS}" ""
  ${If} $0 <> 0
    SendMessage $0 ${WM_CLOSE} 0 0 /TIMEOUT=5000
    StrCpy $1 0
    ${Do}
      FindWindow $0 "${CLOCK_CLASS}" ""
      ${If} $0 = 0
      ${OrIf} $1 >= 50
        ${Break}
      ${EndIf}
      Sleep 100
      IntOp $1 $1 + 1
    ${Loop}
  ${EndIf}
FunctionEnd

; Deletes the file named on the stack, trying again for five seconds while
; the process that ran it lets go of it.
Function ${un}DeleteWhenFree
  Exch $0
  Push $1
  StrCpy $1 0
  ${Do}
    ClearErrors
    Delete "$0"
    ${IfNot} ${FileExists} "$0"
    ${OrIf} $1 >= 50
      ${Break}
    ${EndIf}
    Sleep 100
    IntOp $1 $1 + 1
  ${Loop}
  Pop $1
  Pop $0
FunctionEnd

; For a machine-wide install: on when this process may write there, or else
; a copy of `$0` with the same arguments is started elevated and waited for.
; Returns 1 on the stack when that copy did the work. The copy is marked
; /ELEVATED (first, as /D= must stay last) and never starts another.
Function ${un}NeedAdmin
  UserInfo::GetAccountType
  Pop $1
  ${GetParameters} $2
  ClearErrors
  ${GetOptions} $2 "/ELEVATED" $3
  ${If} $1 == "Admin"
  ${OrIfNot} ${Errors}
    Push 0
    Return
  ${EndIf}
  ClearErrors
  ExecShellWait "runas" "$0" "/ELEVATED $2"
  ${If} ${Errors}
    MessageBox MB_ICONSTOP "$(ElevationFailed)" /SD IDOK
  ${EndIf}
  Push 1
FunctionEnd
!macroend
!insertmacro SHARED_FUNCTIONS ""
!insertmacro SHARED_FUNCTIONS "un."

; --- The installer ---------------------------------------------------------------

Section "-Quorvane" SecProgram
  Call CloseClock
  SetOutPath "$INSTDIR"
  Push "$INSTDIR\Quorvane.exe"
  Call DeleteWhenFree
  File "/oname=Quorvane.exe" "${EXE}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Quorvane.lnk" "$INSTDIR\Quorvane.exe"

  ; Add/Remove Programs: HKLM for the machine's install, HKCU for a user's.
  WriteRegStr SHCTX "${UNINST_KEY}" "DisplayName" "Quorvane"
  WriteRegStr SHCTX "${UNINST_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINST_KEY}" "Publisher" "Tessamor"
  WriteRegStr SHCTX "${UNINST_KEY}" "DisplayIcon" "$INSTDIR\Quorvane.exe,0"
  WriteRegStr SHCTX "${UNINST_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINST_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr SHCTX "${UNINST_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD SHCTX "${UNINST_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINST_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD SHCTX "${UNINST_KEY}" "EstimatedSize" "$0"
SectionEnd

; The clock's settings are per user, so is starting it: the user's own
; Startup folder, whichever install this is.
Section /o "$(StartupSection)" SecStartup
  SetShellVarContext current
  CreateShortcut "$SMSTARTUP\Quorvane.lnk" "$INSTDIR\Quorvane.exe"
  ${If} $AllUsers = 1
    SetShellVarContext all
  ${EndIf}
SectionEnd

; After the sections: it selects one by its name.
Function .onInit
  StrCpy $AllUsers 0
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/ALLUSERS" $R1
  ${IfNot} ${Errors}
    StrCpy $AllUsers 1
    StrCpy $0 "$EXEPATH"
    Call NeedAdmin
    Pop $R1
    ${If} $R1 = 1
      Quit
    ${EndIf}
    ; /D= (already in $INSTDIR) wins over the default folder. The test
    ; comes first: the user's folder names another place for every user.
    ${If} $INSTDIR == "${USER_DIR}"
      StrCpy $INSTDIR "$PROGRAMFILES\Quorvane"
    ${EndIf}
    SetShellVarContext all
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/STARTUP" $R1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SecStartup}
  ${EndIf}
FunctionEnd

; --- The uninstaller -------------------------------------------------------------

Section "-un.Quorvane"
  Call un.CloseClock
  Push "$INSTDIR\Quorvane.exe"
  Call un.DeleteWhenFree
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\Quorvane.lnk"
  SetShellVarContext current
  Delete "$SMSTARTUP\Quorvane.lnk"
  ; The user's programs folder goes too if this install was all it held.
  ${If} $AllUsers = 0
    RMDir "$LOCALAPPDATA\Programs"
  ${Else}
    SetShellVarContext all
  ${EndIf}
  DeleteRegKey SHCTX "${UNINST_KEY}"
SectionEnd

Section /o "un.$(SettingsSection)" SecSettings
  DeleteRegKey HKCU "${SETTINGS_KEY}"
  DeleteRegKey /ifempty HKCU "Software\Tessamor"
SectionEnd

Function un.onInit
  StrCpy $AllUsers 0
  ; The machine's install is the one whose entry in HKLM names this folder.
  ReadRegStr $R1 HKLM "${UNINST_KEY}" "InstallLocation"
  ${If} $R1 != ""
  ${AndIf} $R1 == $INSTDIR
    StrCpy $AllUsers 1
    StrCpy $0 "$INSTDIR\uninstall.exe"
    Call un.NeedAdmin
    Pop $R1
    ${If} $R1 = 1
      Quit
    ${EndIf}
    SetShellVarContext all
  ${EndIf}
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/REMOVESETTINGS" $R1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SecSettings}
  ${EndIf}
FunctionEnd
