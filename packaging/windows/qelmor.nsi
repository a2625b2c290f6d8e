; SPDX-License-Identifier: GPL-3.0-or-later
; The Windows installer, made by scripts/package with makensis:
;   makensis -DVERSION=1.2.3 -DFILES=files.nsh -DOUTFILE=setup.exe -DICON=qelmor.ico \
;            -DSIZE_KB=26000 qelmor.nsi
; FILES, written by scripts/package from the unpacked zip,
; installs and uninstalls exactly its files, so the uninstaller removes what
; the installer put down and nothing else.
; A 64-bit installer for a 64-bit program: it also runs where only 64-bit
; Windows programs run (Wine without its 32-bit part).
Target amd64-unicode
SetCompressor /SOLID lzma
!include x64.nsh
!include "${FILES}"

Name "qelmor ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\qelmor"
RequestExecutionLevel admin
Icon "${ICON}"
UninstallIcon "${ICON}"
ShowInstDetails show

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\qelmor"
!define PROG_ID "qelmor.Library"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Function .onInit
  SetRegView 64
FunctionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

Section "qelmor"
  !insertmacro QELMOR_INSTALL_FILES
  WriteUninstaller "$INSTDIR\uninstall.exe"

  SetShellVarContext all
  CreateDirectory "$SMPROGRAMS\qelmor"
  ; The shortcut starts in the folder SetOutPath names last: the install folder.
  SetOutPath "$INSTDIR"
  CreateShortcut "$SMPROGRAMS\qelmor\qelmor.lnk" "$INSTDIR\qelmor.exe"

  ; A double-click on a command library starts qelmor with it.
  WriteRegStr HKLM "Software\Classes\.cfl" "" "${PROG_ID}"
  WriteRegStr HKLM "Software\Classes\${PROG_ID}" "" "qelmor command library"
  WriteRegStr HKLM "Software\Classes\${PROG_ID}\DefaultIcon" "" "$INSTDIR\qelmor.exe,0"
  WriteRegStr HKLM "Software\Classes\${PROG_ID}\shell\open\command" "" '"$INSTDIR\qelmor.exe" "%1"'
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "qelmor"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "qelmor"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\qelmor.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  !insertmacro QELMOR_UNINSTALL_FILES
  Delete "$INSTDIR\uninstall.exe"
  ; Only when empty: files the user put there stay.
  RMDir "$INSTDIR"

  SetShellVarContext all
  Delete "$SMPROGRAMS\qelmor\qelmor.lnk"
  RMDir "$SMPROGRAMS\qelmor"

  ; The association only while it is still ours.
  ReadRegStr $0 HKLM "Software\Classes\.cfl" ""
  StrCmp $0 "${PROG_ID}" 0 +2
    DeleteRegKey HKLM "Software\Classes\.cfl"
  DeleteRegKey HKLM "Software\Classes\${PROG_ID}"
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
