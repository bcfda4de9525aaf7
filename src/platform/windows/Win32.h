// Windows: the Windows calls the station needs, behind an interface: the real one
// (Win32Api.cpp, built for Windows only) passes each call straight to the
// system; tests put a recorded fake in its place, so that the logic of the
// lock-down and of the platform runs and is checked on any system, also where
// the system cannot show it (wine's SwitchDesktop changes nothing).
// Handles are opaque; strings are Windows-1251 (the "A" calls) except paths,
// which are UTF-8 here and UTF-16 at the system boundary.
#pragma once

#include <cstdint>
#include <string>

#include "base/Clock.h"

// The system's numbers that the platform passes, named by us.
namespace win {
inline constexpr unsigned kGetScreenSaveActive = 16;  // SystemParametersInfo actions
inline constexpr unsigned kSetScreenSaveActive = 17;
inline constexpr unsigned kSetScreenSaverRunning = 97;
inline constexpr unsigned kSimpleBeep = 0xFFFFFFFF;  // MessageBeep's default beep
inline constexpr unsigned kBeepFrequency = 500;      // the warning tone, Hz
inline constexpr unsigned kBeepDuration = 50;        // ms
// SetDefaultDllDirectories: the program's folder, the system folder and
// folders added by the program; never the current folder or PATH.
inline constexpr unsigned kLoadLibrarySearchDefaultDirs = 0x00001000;
}  // namespace win

class TWin32 {
 public:
  using THandle = void*;

  virtual ~TWin32() = default;

  // SetDefaultDllDirectories(flags): where libraries loaded at run time are
  // searched for, for the whole process.
  virtual bool SetDefaultDllDirectories(unsigned flags) = 0;
  // SetDllDirectoryW(folder); an empty folder takes the current folder out
  // of the search order of the calls that still use the standard one.
  virtual bool SetDllDirectory(const std::string& folder) = 0;

  // SystemParametersInfoA(action, param, value, 0): nothing is written to the
  // user profile and nothing is broadcast. value receives what the action
  // reports (the flag asked for, or the former state); may be null.
  virtual bool SystemParametersInfo(unsigned action, unsigned param, unsigned* value) = 0;

  virtual void GetDesktopWindow() = 0;
  virtual THandle GetProcessWindowStation() = 0;
  // The desktop of the calling thread.
  virtual THandle GetThreadDesktop() = 0;
  // CreateDesktopA(name, no device, no mode, flags 0, MAXIMUM_ALLOWED,
  // default security); null on failure.
  virtual THandle CreateDesktop(const char* name) = 0;
  virtual bool SetThreadDesktop(THandle desktop) = 0;
  virtual bool SwitchDesktop(THandle desktop) = 0;
  virtual bool CloseDesktop(THandle desktop) = 0;
  // GetUserObjectInformationA(desktop, UOI_NAME) into a 100-byte buffer.
  virtual bool DesktopName(THandle desktop, std::string& name) = 0;

  // OpenClipboard with no owner window, EmptyClipboard, CloseClipboard.
  virtual bool OpenClipboard() = 0;
  virtual bool EmptyClipboard() = 0;
  virtual bool CloseClipboard() = 0;

  virtual bool Beep(unsigned frequency, unsigned duration) = 0;
  virtual bool MessageBeep(unsigned type) = 0;

  // GetKeyboardLayoutNameA; ActivateKeyboardLayout(HKL_NEXT, 0).
  virtual bool GetKeyboardLayoutName(std::string& name) = 0;
  virtual bool ActivateNextKeyboardLayout() = 0;

  virtual std::uint32_t GetVersion() = 0;
  // GlobalMemoryStatus's total physical memory, in bytes.
  virtual std::uint64_t TotalPhysicalMemory() = 0;
  // GetDriveType of a root ("C:\", "\\server\share\", "\").
  virtual unsigned GetDriveType(const std::string& root) = 0;

  virtual std::uint32_t GetTickCount() = 0;
  virtual TLocalTime GetLocalTime() = 0;
};

// The calls of the system the program runs on (Windows only).
TWin32& SystemWin32();
