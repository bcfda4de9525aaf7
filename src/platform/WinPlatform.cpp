/*
 * Implements TPlatform on Windows by passing each question to the api_ wrapper and putting its
 * answers into the protocol's forms. Memory is saturated to the protocol's 32 bits, and a drive's
 * type is asked of the root its path lies on.
 */
#include "WinPlatform.h"

#include "SystemFacts.h"
#include "storage/Cp1251.h"

bool WinPlatform::Beep() { return api_.Beep(win::kBeepFrequency, win::kBeepDuration); }

void WinPlatform::MessageBeep() { api_.MessageBeep(win::kSimpleBeep); }

bool WinPlatform::ActiveLayoutName(std::string& name) { return api_.GetKeyboardLayoutName(name); }

bool WinPlatform::ActivateNextLayout() { return api_.ActivateNextKeyboardLayout(); }

// Switching the screen-saver-running flag off reports its former state; when
// it was on, it is switched on again.
bool WinPlatform::InputLocked() {
  unsigned former = 0;
  if (!api_.SystemParametersInfo(win::kSetScreenSaverRunning, 0, &former) || former == 0)
    return false;
  // Only reached when the flag was on; the probe has just switched it off.
  api_.SystemParametersInfo(win::kSetScreenSaverRunning, 1, &former);
  return true;
}

bool WinPlatform::OnPrivateDesktop() {
  std::string name;
  return api_.DesktopName(api_.GetThreadDesktop(), name) && SameText(name, win::kPrivateDesktop);
}

std::int32_t WinPlatform::VersionWord() { return static_cast<std::int32_t>(api_.GetVersion()); }

std::int32_t WinPlatform::MemSize() { return SaturatedMemSize(api_.TotalPhysicalMemory()); }

std::int32_t WinPlatform::DriveType(const std::string& path) {
  // The system is asked about the root that DriveRootOf derives, not the full path; its code is
  // passed on unchanged.
  return static_cast<std::int32_t>(api_.GetDriveType(DriveRootOf(path)));
}

// Slashes become backslashes first. "C:/data/x" gives "C:\"; "\\srv\share\dir" and "\\srv\share"
// give "\\srv\share\"; "\\srv", "\\srv\\x" or a relative path gives "\".
std::string DriveRootOf(const std::string& path) {
  std::string p = path;
  for (char& c : p)
    if (c == '/') c = '\\';
  if (p.size() >= 2 && p[1] == ':') return p.substr(0, 2) + "\\";
  if (p.rfind("\\\\", 0) == 0) {
    const std::size_t share = p.find('\\', 2);
    if (share != std::string::npos && share > 2) {
      const std::size_t end = p.find('\\', share + 1);
      if (end != share + 1) return p.substr(0, end) + "\\";
    }
  }
  return "\\";
}

// Narrows where libraries are looked up, through the default-directories setting and the DLL
// directory; neither call's result is checked.
void NarrowLibrarySearch(TWin32& api) {
  api.SetDefaultDllDirectories(win::kLoadLibrarySearchDefaultDirs);
  api.SetDllDirectory("");
}
