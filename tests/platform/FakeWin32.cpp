/*
 * Stands in for the Windows calls so that tests can see and script them. Each call is logged as
 * one line, and it fails when its first word is in failing; a call that fails returns at once and
 * changes no state. Calls that succeed read or update the public fields. Desktops are kept as
 * names in handles_, and Handle and Name turn a name into a handle and back.
 */
#include "FakeWin32.h"

#include <algorithm>

bool TFakeWin32::Call(const std::string& line) {
  Log(line);
  // The call's name is the text up to the first space, or the whole line when there is none:
  // "SwitchDesktop KEM" is matched as "SwitchDesktop".
  return failing.count(line.substr(0, line.find(' '))) == 0;
}

TWin32::THandle TFakeWin32::Handle(const std::string& desktop) {
  auto it = std::find(handles_.begin(), handles_.end(), desktop);
  if (it == handles_.end()) it = handles_.insert(handles_.end(), desktop);
  // A name is appended when first seen, so each desktop keeps its handle. Adding 1 to the index
  // means no desktop gets handle 0, the null the getters return on failure: the first name seen is
  // handle 1.
  return reinterpret_cast<THandle>(static_cast<std::uintptr_t>(it - handles_.begin() + 1));
}

std::string TFakeWin32::Name(THandle handle) const {
  const auto index = reinterpret_cast<std::uintptr_t>(handle);
  // Null or unknown handles log as "?" instead of indexing out of range.
  return index == 0 || index > handles_.size() ? "?" : handles_[index - 1];
}

bool TFakeWin32::SetDefaultDllDirectories(unsigned flags) {
  return Call("SetDefaultDllDirectories " + std::to_string(flags));
}

// The folder in quotes, so that the empty one shows.
bool TFakeWin32::SetDllDirectory(const std::string& folder) {
  return Call("SetDllDirectory \"" + folder + "\"");
}

bool TFakeWin32::SystemParametersInfo(unsigned action, unsigned param, unsigned* value) {
  // A failing call neither writes *value nor changes the saver fields.
  if (!Call("SystemParametersInfo " + std::to_string(action) + " " + std::to_string(param)))
    return false;
  if (action == win::kGetScreenSaveActive && value != nullptr) *value = saverActive ? 1 : 0;
  if (action == win::kSetScreenSaveActive) saverActive = param != 0;
  if (action == win::kSetScreenSaverRunning) {
    // The running flag reports the state it had before this call sets the new one.
    if (value != nullptr) *value = saverRunning ? 1 : 0;
    saverRunning = param != 0;
  }
  return true;
}

TWin32::THandle TFakeWin32::GetProcessWindowStation() {
  return Call("GetProcessWindowStation") ? Handle("WinSta0") : nullptr;
}

TWin32::THandle TFakeWin32::GetThreadDesktop() {
  return Call("GetThreadDesktop") ? Handle(threadDesktop) : nullptr;
}

TWin32::THandle TFakeWin32::CreateDesktop(const char* name) {
  if (!Call(std::string("CreateDesktop ") + name)) return nullptr;
  // Creating a name that is already open returns the handle it already has.
  openDesktops.insert(name);
  return Handle(name);
}

bool TFakeWin32::SetThreadDesktop(THandle desktop) {
  if (!Call("SetThreadDesktop " + Name(desktop))) return false;
  threadDesktop = Name(desktop);
  return true;
}

bool TFakeWin32::SwitchDesktop(THandle desktop) {
  if (!Call("SwitchDesktop " + Name(desktop))) return false;
  inputDesktop = Name(desktop);
  return true;
}

bool TFakeWin32::CloseDesktop(THandle desktop) {
  if (!Call("CloseDesktop " + Name(desktop))) return false;
  // A close that fails leaves the name in openDesktops.
  openDesktops.erase(Name(desktop));
  return true;
}

bool TFakeWin32::DesktopName(THandle desktop, std::string& name) {
  if (!Call("DesktopName " + Name(desktop))) return false;
  name = Name(desktop);
  return true;
}

bool TFakeWin32::EmptyClipboard() {
  if (!Call("EmptyClipboard")) return false;
  clipboardFull = false;
  return true;
}

bool TFakeWin32::Beep(unsigned frequency, unsigned duration) {
  return Call("Beep " + std::to_string(frequency) + " " + std::to_string(duration));
}

bool TFakeWin32::MessageBeep(unsigned type) { return Call("MessageBeep " + std::to_string(type)); }

bool TFakeWin32::GetKeyboardLayoutName(std::string& name) {
  if (!Call("GetKeyboardLayoutName")) return false;
  // activeLayout must index layouts.
  name = layouts[activeLayout];
  return true;
}

bool TFakeWin32::ActivateNextKeyboardLayout() {
  if (!Call("ActivateNextKeyboardLayout")) return false;
  // With the two default layouts, the index goes 0, 1, 0.
  activeLayout = (activeLayout + 1) % layouts.size();
  return true;
}

unsigned TFakeWin32::GetDriveType(const std::string& root) {
  // This call only logs and cannot fail; a root missing from driveTypes reports 1.
  Log("GetDriveType " + root);
  const auto it = driveTypes.find(root);
  return it == driveTypes.end() ? 1 : it->second;
}
