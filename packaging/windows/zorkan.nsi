; The installer of the Windows programs (makensis, from scripts/windows.d/pack):
; the folder "zorkan" of the zip installed whole, by default into C:\Зоркан,
; where whoever sets up the station may put the test banks beside zorkan.exe;
; shortcuts that start the program in the folder "Протоколы" beside it (the
; protocols go to the folder the program is started in); an uninstaller that
; removes what was installed and leaves the banks and the protocols.
;
; Defined on makensis's command line: OUT (the installer), FILES (the
; install lines), UNFILES (the uninstall lines), VERSION.

; A 64-bit installer, as the programs are: it runs where they run.
Target amd64-unicode
SetCompressor /SOLID lzma
!include "MUI2.nsh"

!define UNINSTALLER "Удалить Зоркан.exe"
!define REGKEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Zorkan"

Name "Зоркан"
OutFile "${OUT}"
InstallDir "C:\Зоркан"
RequestExecutionLevel admin
BrandingText "Зоркан ${VERSION}"

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Russian"

Section
  SetShellVarContext all
  !include "${FILES}"
  CreateDirectory "$INSTDIR\Протоколы"
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"
  ; A shortcut's working folder is the output folder when it is created.
  SetOutPath "$INSTDIR\Протоколы"
  CreateShortcut "$DESKTOP\Зоркан.lnk" "$INSTDIR\zorkan.exe"
  CreateDirectory "$SMPROGRAMS\Зоркан"
  CreateShortcut "$SMPROGRAMS\Зоркан\Зоркан.lnk" "$INSTDIR\zorkan.exe"
  CreateShortcut "$SMPROGRAMS\Зоркан\Организатор.lnk" "$INSTDIR\zorkan-organiser.exe"
  CreateShortcut "$SMPROGRAMS\Зоркан\Прочти.lnk" "$INSTDIR\ПРОЧТИ.txt"
  CreateShortcut "$SMPROGRAMS\Зоркан\${UNINSTALLER}.lnk" "$INSTDIR\${UNINSTALLER}"
  WriteRegStr HKLM "${REGKEY}" "DisplayName" "Зоркан"
  WriteRegStr HKLM "${REGKEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${REGKEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegDWORD HKLM "${REGKEY}" "NoModify" 1
  WriteRegDWORD HKLM "${REGKEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  !include "${UNFILES}"
  Delete "$INSTDIR\${UNINSTALLER}"
  Delete "$DESKTOP\Зоркан.lnk"
  RMDir /r "$SMPROGRAMS\Зоркан"
  DeleteRegKey HKLM "${REGKEY}"
  ; Only when empty: the protocols, and banks put beside the program, stay.
  RMDir "$INSTDIR\Протоколы"
  RMDir "$INSTDIR"
SectionEnd
