// Windows: the platform of a Windows station, over the Win32 seam.

#include "WinPlatform.h"

#include "platform/Backdrop.h"
#include "platform/SystemFacts.h"
#include "storage/Cp1251.h"

bool TWinPlatform::Beep() { return api_.Beep(win::kBeepFrequency, win::kBeepDuration); }

void TWinPlatform::MessageBeep() { api_.MessageBeep(win::kSimpleBeep); }

bool TWinPlatform::ActiveLayoutName(std::string& name) { return api_.GetKeyboardLayoutName(name); }

bool TWinPlatform::ActivateNextLayout() { return api_.ActivateNextKeyboardLayout(); }

// Switching the screen-saver-running flag off reports its former state; when
// it was on, it is switched on again.
bool TWinPlatform::InputLocked() {
  // Example: with the flag on, the first call reports former 1, the second sets it on again, and
  // the result is true; with a failed call or former 0, there is no second call.
  unsigned former = 0;
  if (!api_.SystemParametersInfo(win::kSetScreenSaverRunning, 0, &former) || former == 0)
    return false;
  api_.SystemParametersInfo(win::kSetScreenSaverRunning, 1, &former);
  return true;
}

bool TWinPlatform::OnPrivateDesktop() {
  std::string name;
  // The current thread's desktop name is compared with kBackdropName by SameText; a null handle or
  // a failed lookup gives false.
  return api_.DesktopName(api_.GetThreadDesktop(), name) && SameText(name, kBackdropName);
}

std::int32_t TWinPlatform::VersionWord() { return static_cast<std::int32_t>(api_.GetVersion()); }

// The 64-bit byte count is narrowed to 32 bits by SaturatedMemSize.
std::int32_t TWinPlatform::MemSize() { return SaturatedMemSize(api_.TotalPhysicalMemory()); }

std::int32_t TWinPlatform::DriveType(const std::string& path) {
  return static_cast<std::int32_t>(api_.GetDriveType(DriveRootOf(path)));
}

std::string DriveRootOf(const std::string& path) {
  std::string p = path;
  for (char& c : p)
    if (c == '/') c = '\\';
  // Only the second character is checked, so "c:/data/x" becomes "c:\data\x" and gives "c:\".
  if (p.size() >= 2 && p[1] == ':') return p.substr(0, 2) + "\\";
  if (p.rfind("\\\\", 0) == 0) {
    const std::size_t share = p.find('\\', 2);
    // Example: "\\srv\share\dir" gives share 5 and end 11, so the result is "\\srv\share\";
    // without the last backslash, end is npos and the whole path plus "\" is returned. share > 2
    // rejects an empty server, and end != share + 1 rejects an empty share.
    if (share != std::string::npos && share > 2) {
      const std::size_t end = p.find('\\', share + 1);
      if (end != share + 1) return p.substr(0, end) + "\\";
    }
  }
  return "\\";
}

void NarrowLibrarySearch(TWin32& api) {
  // Both calls are made and their results ignored, so one failing does not stop the other.
  api.SetDefaultDllDirectories(win::kLoadLibrarySearchDefaultDirs);
  api.SetDllDirectory("");
}
