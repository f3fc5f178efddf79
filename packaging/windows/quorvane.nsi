; The installer of Quorvane.exe, made with makensis from the win32 build
; (packaging/windows/CMakeLists.txt passes VERSION, BUILD, FILE_VERSION,
; STAGE, the folder of the staged files, LICENCE_JA, the licence page's
; Japanese text, ICON and OUTFILE). Read as UTF-8
; (makensis -INPUTCHARSET UTF8).
;
; By default it installs for the current user, without elevation, into
; %LOCALAPPDATA%\Programs\Quorvane; /ALLUSERS installs for every user into
; Program Files\Quorvane, elevating when it must. Run again, it installs
; over itself: the folder of the install of the same kind (its uninstall
; entry's InstallLocation) is the one offered, and an install moved to
; another folder leaves nothing behind in the old one. An install of the
; other kind is not touched: the installer says so and stops, so Add/Remove
; Programs never lists Quorvane twice.
;
; Silent installs (/S) take /STARTUP for the Startup shortcut (every user's
; Startup folder with /ALLUSERS) and /RUN to start the clock when done; a
; run without /STARTUP removes the shortcut that an earlier one made. A
; running clock is closed the way its Exit command does, so it saves its
; place, and started again afterwards. The uninstaller keeps the user's
; settings under HKCU\Software\Tessamor\Quorvane unless asked
; (/REMOVESETTINGS).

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
!define MACHINE_DIR "$PROGRAMFILES\Quorvane"

Name "Quorvane ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "${USER_DIR}"
BrandingText "Quorvane ${VERSION} (Build no.${BUILD})"
ShowInstDetails nevershow
ShowUninstDetails nevershow

VIProductVersion "${FILE_VERSION}"
VIFileVersion "${FILE_VERSION}"
VIAddVersionKey /LANG=0 "ProductName" "Quorvane"
VIAddVersionKey /LANG=0 "CompanyName" "Tessamor"
VIAddVersionKey /LANG=0 "LegalCopyright" "Copyright (C) 2026 Tessamor"
VIAddVersionKey /LANG=0 "FileDescription" "Quorvane ${VERSION} setup"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"

Var AllUsers    ; 1 when the install is the machine's, in Program Files
Var WasRunning  ; 1 when a running clock was closed to replace its exe
Var Elevated    ; 1 in the elevated copy that a standard user's run started

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!define MUI_LICENSEPAGE_TEXT_BOTTOM "$(LicenceBottom)"
!define MUI_DIRECTORYPAGE_TEXT_TOP "$(DirectoryTop)"
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "$(StartNow)"
!define MUI_FINISHPAGE_RUN_FUNCTION StartClock
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "$(LicenceFile)"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Japanese"

LicenseLangString LicenceFile ${LANG_ENGLISH} "${STAGE}/LICENSE.txt"
LicenseLangString LicenceFile ${LANG_JAPANESE} "${LICENCE_JA}"
LangString LicenceBottom ${LANG_ENGLISH} "Quorvane is free software under the MIT licence above. Click Next to continue."
LangString LicenceBottom ${LANG_JAPANESE} "Quorvane は上記の MIT ライセンスのもとで公開されているフリーソフトウェアです。[次へ] をクリックして続けてください。"
; The folder page's button, and the text that names it: the language file's
; Japanese "インストール(&I)" is wider than the button in the dialog font.
InstallButtonText "$(InstallBtn)"
LangString InstallBtn ${LANG_ENGLISH} "&Install"
LangString InstallBtn ${LANG_JAPANESE} "開始(&S)"
LangString DirectoryTop ${LANG_ENGLISH} "Setup will install $(^NameDA) in the following folder. To install in a different folder, click Browse and select another folder. Click Install to start the installation."
LangString DirectoryTop ${LANG_JAPANESE} "$(^NameDA) を以下のフォルダにインストールします。別のフォルダにインストールするには、[参照] を押してフォルダを選択してください。[開始] をクリックするとインストールを始めます。"
LangString StartupSection ${LANG_ENGLISH} "Start Quorvane when I sign in"
LangString StartupSection ${LANG_JAPANESE} "サインイン時に Quorvane を起動する"
LangString StartupSectionAll ${LANG_ENGLISH} "Start Quorvane when anyone signs in"
LangString StartupSectionAll ${LANG_JAPANESE} "サインイン時に Quorvane を起動する (全ユーザー)"
LangString StartNow ${LANG_ENGLISH} "Start Quorvane"
LangString StartNow ${LANG_JAPANESE} "Quorvane を起動する"
LangString SettingsSection ${LANG_ENGLISH} "Also remove my settings (place, always on top)"
LangString SettingsSection ${LANG_JAPANESE} "設定 (位置、常に最前面) も削除する"
LangString ElevationFailed ${LANG_ENGLISH} "Installing for all users needs an administrator."
LangString ElevationFailed ${LANG_JAPANESE} "すべてのユーザー用のインストールには管理者の権限が必要です。"
LangString HeldByMachine ${LANG_ENGLISH} "Quorvane is already installed for all users, in $R9.$\r$\n$\r$\nTo install it for yourself alone, remove that install first (Settings, Apps), or run this installer with /ALLUSERS to update it."
LangString HeldByMachine ${LANG_JAPANESE} "Quorvane はすでに全ユーザー用として $R9 にインストールされています。$\r$\n$\r$\n自分だけのためにインストールするには、先にそれを削除してください ([設定] の [アプリ])。更新するには、このインストーラーを /ALLUSERS を付けて実行してください。"
LangString HeldByUser ${LANG_ENGLISH} "Quorvane is already installed for you alone, in $R9.$\r$\n$\r$\nTo install it for all users, remove that install first (Settings, Apps), or run this installer without /ALLUSERS to update it."
LangString HeldByUser ${LANG_JAPANESE} "Quorvane はすでにこのユーザー専用として $R9 にインストールされています。$\r$\n$\r$\n全ユーザー用にインストールするには、先にそれを削除してください ([設定] の [アプリ])。更新するには、このインストーラーを /ALLUSERS を付けずに実行してください。"

; --- Shared by the installer and the uninstaller ----------------------------------

!macro SHARED_FUNCTIONS un
; Closes a running clock with WM_CLOSE, the road that saves its place, and
; waits up to five seconds for its window to go. Leaves 1 in $WasRunning
; when there was one.
Function ${un}CloseClock
  StrCpy $WasRunning 0
  FindWindow $0 "${CLOCK_CLASS}" ""
  ${If} $0 <> 0
    StrCpy $WasRunning 1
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
  ${IfNot} ${Errors}
    StrCpy $Elevated 1
  ${EndIf}
  ${If} $1 == "Admin"
  ${OrIf} $Elevated = 1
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

; Starts the installed clock unless one runs. An elevated copy started by a
; standard user leaves the start to Explorer, so that the clock runs as that
; user and not as the administrator.
Function StartClock
  FindWindow $0 "${CLOCK_CLASS}" ""
  ${If} $0 = 0
    ${If} $Elevated = 1
      Exec '"$WINDIR\explorer.exe" "$INSTDIR\Quorvane.exe"'
    ${Else}
      Exec '"$INSTDIR\Quorvane.exe"'
    ${EndIf}
  ${EndIf}
FunctionEnd

; The folder of the install named by the uninstall entry under SHCTX, or ""
; when there is none or its uninstaller is gone. In $R9.
Function FindInstall
  ReadRegStr $R9 SHCTX "${UNINST_KEY}" "InstallLocation"
  ${If} $R9 != ""
  ${AndIfNot} ${FileExists} "$R9\uninstall.exe"
    StrCpy $R9 ""
  ${EndIf}
FunctionEnd

; --- The installer ---------------------------------------------------------------

Section "-Quorvane" SecProgram
  Call CloseClock
  ; Moved to another folder: the earlier install of this kind goes first,
  ; silently and in place (_?=), settings kept, so only one is left.
  Call FindInstall
  ${If} $R9 != ""
  ${AndIf} $R9 != $INSTDIR
    ExecWait '"$R9\uninstall.exe" /S _?=$R9'
    Delete "$R9\uninstall.exe"
    RMDir "$R9"
  ${EndIf}

  SetOutPath "$INSTDIR"
  Push "$INSTDIR\Quorvane.exe"
  Call DeleteWhenFree
  File "${STAGE}/Quorvane.exe"
  File "${STAGE}/LICENSE.txt"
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

; Starting with the session: the user's own Startup folder, or every user's
; for the machine's install (SHCTX is then "all"). Unticked, the shortcut
; that an earlier run made goes.
Section /o "$(StartupSection)" SecStartup
SectionEnd

Section "-Startup and restart"
  ${If} ${SectionIsSelected} ${SecStartup}
    CreateShortcut "$SMSTARTUP\Quorvane.lnk" "$INSTDIR\Quorvane.exe"
  ${Else}
    Delete "$SMSTARTUP\Quorvane.lnk"
  ${EndIf}
  ; Earlier versions put the machine's install into the user's own folder.
  ${If} $AllUsers = 1
    SetShellVarContext current
    Delete "$SMSTARTUP\Quorvane.lnk"
    SetShellVarContext all
  ${EndIf}

  ; The clock closed for the update runs again, at its saved place; so does
  ; a new one when a silent run asks with /RUN. (Not /START: options are
  ; found by their beginning, and /STARTUP begins so.)
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/RUN" $R1
  ${If} $WasRunning = 1
  ${OrIfNot} ${Errors}
    Call StartClock
  ${EndIf}
SectionEnd

; After the sections: it selects one by its name.
Function .onInit
  StrCpy $AllUsers 0
  StrCpy $Elevated 0
  ; The installer takes /D= off the command line and into $INSTDIR before
  ; this runs: a folder other than the default is one given. (Compared
  ; first, while the shell folders are still the user's.)
  StrCpy $R7 0
  ${If} $INSTDIR == "${USER_DIR}"
    StrCpy $R7 1
  ${EndIf}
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
  ${EndIf}

  ; One install per kind: an install of the other kind stops this one.
  ${If} $AllUsers = 1
    SetShellVarContext current
    Call FindInstall
    StrCpy $R8 "$(HeldByUser)"
    SetShellVarContext all
  ${Else}
    SetShellVarContext all
    Call FindInstall
    StrCpy $R8 "$(HeldByMachine)"
    SetShellVarContext current
  ${EndIf}
  ${If} $R9 != ""
    MessageBox MB_ICONSTOP "$R8" /SD IDOK
    SetErrorLevel 2
    Quit
  ${EndIf}

  ; The folder: /D= when given, else where this kind of install already is,
  ; else the kind's default.
  ${If} $R7 = 1
    Call FindInstall
    ${If} $R9 != ""
      StrCpy $INSTDIR "$R9"
    ${ElseIf} $AllUsers = 1
      StrCpy $INSTDIR "${MACHINE_DIR}"
    ${EndIf}
  ${EndIf}

  ${If} $AllUsers = 1
    SectionSetText ${SecStartup} "$(StartupSectionAll)"
  ${EndIf}
  ; The Startup choice: what the switch says, silently; on the page, what
  ; is there now.
  ClearErrors
  ${GetOptions} $R0 "/STARTUP" $R1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SecStartup}
  ${ElseIfNot} ${Silent}
  ${AndIf} ${FileExists} "$SMSTARTUP\Quorvane.lnk"
    !insertmacro SelectSection ${SecStartup}
  ${EndIf}
FunctionEnd

; --- The uninstaller -------------------------------------------------------------

Section "-un.Quorvane"
  Call un.CloseClock
  Push "$INSTDIR\Quorvane.exe"
  Call un.DeleteWhenFree
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ; The shortcuts and the entry are this install's only while the entry
  ; names this folder: a stale uninstaller leaves another install alone.
  ReadRegStr $R1 SHCTX "${UNINST_KEY}" "InstallLocation"
  ${If} $R1 == $INSTDIR
    Delete "$SMPROGRAMS\Quorvane.lnk"
    Delete "$SMSTARTUP\Quorvane.lnk"
    DeleteRegKey SHCTX "${UNINST_KEY}"
    ; Earlier versions put the machine's install into the user's own Startup folder.
    ${If} $AllUsers = 1
      SetShellVarContext current
      Delete "$SMSTARTUP\Quorvane.lnk"
      SetShellVarContext all
    ${EndIf}
  ${EndIf}
  ; The user's programs folder goes too if this install was all it held.
  ${If} $AllUsers = 0
    RMDir "$LOCALAPPDATA\Programs"
  ${EndIf}
SectionEnd

Section /o "un.$(SettingsSection)" SecSettings
  DeleteRegKey HKCU "${SETTINGS_KEY}"
  DeleteRegKey /ifempty HKCU "Software\Tessamor"
SectionEnd

Function un.onInit
  StrCpy $AllUsers 0
  StrCpy $Elevated 0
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
