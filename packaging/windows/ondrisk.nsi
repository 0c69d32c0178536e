; The installer of Ondrisk for 64-bit Windows, made with NSIS by the Windows build:
;   makensis -DVERSION=<version> -DSTAGE=<folder with the files> -DOUTFILE=<installer> ondrisk.nsi
; It installs ondrisk.exe, datafile.dat and README.txt into one folder (Program Files\Ondrisk
; unless /D= says otherwise), a Start menu entry that starts the demo in that folder (where it
; finds its package), an uninstaller, and the entry in Add/Remove Programs. /S installs silently;
; the uninstaller's /S removes everything silently.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!define PRODUCT "Nimbrel NBR-04: Ondrisk"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Ondrisk"
!define MENU_FOLDER "$SMPROGRAMS\Nimbrel"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Ondrisk"
ShowInstDetails show
ShowUninstDetails show

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "Ondrisk"
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File "${STAGE}/ondrisk.exe"
  File "${STAGE}/datafile.dat"
  File "${STAGE}/README.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; The shortcut starts the demo in its own folder: the working folder is the output path.
  CreateDirectory "${MENU_FOLDER}"
  CreateShortCut "${MENU_FOLDER}\Ondrisk.lnk" "$INSTDIR\ondrisk.exe" "" "$INSTDIR\ondrisk.exe" 0

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Nimbrel"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\ondrisk.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  Delete "${MENU_FOLDER}\Ondrisk.lnk"
  RMDir "${MENU_FOLDER}"
  Delete "$INSTDIR\ondrisk.exe"
  Delete "$INSTDIR\datafile.dat"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
